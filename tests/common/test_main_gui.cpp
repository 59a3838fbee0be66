#include <gtest/gtest.h>

#include <QApplication>

#include "common/lsan_suppressions.h"

extern "C" const char *__lsan_default_suppressions()
{
    return lsan_suppressions;
}

// Widget tests: run with QT_QPA_PLATFORM=offscreen (set by CTest).
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
