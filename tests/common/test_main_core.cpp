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

// Qt and the other libraries this build does not instrument are opaque to
// the sanitizer: their loads and stores go unseen, and so, with this option,
// do the allocations and copies they make through the C library. Without it
// the event and argument copies QtCore makes for a queued call show as races
// against our slot, which reads them after Qt's own lock ordered the two.
// Their locks and threads are still seen.
extern "C" const char *__tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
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
