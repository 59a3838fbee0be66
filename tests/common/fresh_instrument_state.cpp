// Linked into a test program, starts each of its tests with the process-wide
// instrument state as the program starts with it: the parameter store holds
// its start-up values, no instrument is described and no command line was
// written. Without it a test run
// after an end-to-end test in one process meets what that test's instrument
// reported, and passes or fails by the order the tests ran in.
//
// Nor is any instrument found over Ethernet until the test points discovery
// at its own peer: discovery and the link go to the discard port on
// loopback, never a broadcast that another test's (or anyone's) simulated
// instrument on the host could answer.

#include "link/command_ledger.h"
#include "link/ethernet_driver.h"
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
        command_ledger::of_link().reset_for_tests();
        {
            QMutexLocker lock(&instrument_description_mutex());
            instrument_description_instance() = instrument_description();
        }
        ethernet_driver::endpoints nowhere;
        nowhere.discovery_address = QHostAddress::LocalHost;
        nowhere.discovery_port = discard_port;
        nowhere.link_port = discard_port;
        ethernet_driver::set_endpoints_for_tests(nowhere);
    }

private:
    static constexpr quint16 discard_port = 9;
};

const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new fresh_instrument_state);
    return true;
}();

} // namespace
