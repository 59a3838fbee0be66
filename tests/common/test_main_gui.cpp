#include "toolkit/lock_in_font_tools.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

// The offscreen platform and Qt's GUI libraries keep a few objects until exit.
// Built in, so they also hold when CTest lists the tests without lsan.supp.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen\nleak:libQt5Gui\nleak:libQt5Widgets\nleak:libQt5Core\n"
           "leak:libfontconfig\nleak:libdbus\n";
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
