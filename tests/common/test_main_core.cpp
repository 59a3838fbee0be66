#include <gtest/gtest.h>

#include <QCoreApplication>

#include "common/lsan_suppressions.h"
#include "common/tsan_suppressions.h"

extern "C" const char *__lsan_default_suppressions()
{
    return lsan_suppressions;
}

extern "C" const char *__tsan_default_suppressions()
{
    return tsan_suppressions;
}

// The leak check finds the dynamic TLS blocks through the blocks the loader
// allocated, not by following __tls_get_addr: the block list it kept that way
// held a stale entry after tests that drove the simulated instrument, and the
// check crashed scanning it after every test had passed.
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// Tests that use signals, timers or threads need an application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
