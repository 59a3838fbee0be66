#include "toolkit/lock_in_font_tools.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "common/lsan_suppressions.h"

extern "C" const char *__lsan_default_suppressions()
{
    return lsan_suppressions;
}

// Widget tests: run with QT_QPA_PLATFORM=offscreen (set by CTest), in the
// fonts the program substitutes for the forms' families. The Qt Quick items
// of the forms render in software, as in the program.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    lock_in_font_tools::install_font_substitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
