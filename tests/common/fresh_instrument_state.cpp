// Linked into a test program, starts each of its tests with the process-wide
// instrument state as the program starts with it: the parameter store holds
// its start-up values and no instrument is described. Without it a test run
// after an end-to-end test in one process meets what that test's instrument
// reported, and passes or fails by the order the tests ran in.

#include "model/device_state_store.h"
#include "model/instrument_description.h"

#include <gtest/gtest.h>

#include <QMutexLocker>

namespace {

class fresh_instrument_state : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        device_state_store::reset_for_tests();
        QMutexLocker lock(&instrument_description_mutex());
        instrument_description_instance() = instrument_description();
    }
};

const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new fresh_instrument_state);
    return true;
}();

} // namespace
