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

// The leak check finds the dynamic TLS blocks through the blocks the loader
// allocated, not by following __tls_get_addr: the block list it kept that way
// held a stale entry after tests that drove the simulated instrument, and the
// check crashed scanning it after every test had passed.
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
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
