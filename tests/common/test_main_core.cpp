#include <gtest/gtest.h>

#include <QCoreApplication>

#include "common/lsan_suppressions.h"

extern "C" const char *__lsan_default_suppressions()
{
    return lsan_suppressions;
}

// Tests that use signals, timers or threads need an application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
