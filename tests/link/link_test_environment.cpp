#include "link/ethernet_driver.h"

#include <gtest/gtest.h>

namespace {

// Every Ethernet driver a link test makes sends its discovery datagrams to
// the discard port on loopback unless the test points them elsewhere, so no
// test broadcasts on the host's network.
class loopback_discovery_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ethernet_driver::endpoints loopback;
        loopback.discovery_address = QHostAddress::LocalHost;
        loopback.discovery_port = 9;
        loopback.link_port = 9;
        ethernet_driver::set_endpoints_for_tests(loopback);
    }
};

[[maybe_unused]] const auto *registered = ::testing::AddGlobalTestEnvironment(new loopback_discovery_environment);

} // namespace
