#include <gtest/gtest.h>

#include <QCoreApplication>

#include "common/lsan_suppressions.h"
#include "settled_leak_check.h"

extern "C" const char *__lsan_default_suppressions()
{
    return lsan_suppressions;
}

// Tests that use signals, timers or threads need an application object.
int main(int argc, char **argv)
{
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    check_leaks_once_threads_settle();
    return result;
}
