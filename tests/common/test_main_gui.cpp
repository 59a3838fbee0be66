#include <gtest/gtest.h>

#include <QApplication>

// Widget tests: run with QT_QPA_PLATFORM=offscreen (set by CTest).
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The offscreen platform plugin leaves its screen objects to the process exit.
// LSan reads these suppressions in every run, test discovery included, which
// does not see the suppressions file that CTest passes to the tests.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen\nleak:libQt5Gui\nleak:libQt5Widgets\nleak:libQt5Core\n";
}
