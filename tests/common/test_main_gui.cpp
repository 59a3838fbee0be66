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

// No interception of __tls_get_addr. With it, this compiler's sanitizer
// runtime guesses each dynamic TLS block's bounds from a header it expects
// just before the block; current glibc writes none there (the block is a
// heap block), so it reads the allocator's own chunk header, keeps a bogus
// range, and the leak check's tracer crashes scanning it, at random, after
// every test has passed. Without it, dynamic TLS blocks are heap blocks that
// the check reaches through each thread's block table, as any other.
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
