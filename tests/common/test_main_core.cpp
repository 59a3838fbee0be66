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

// Tests that use signals, timers or threads need an application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
