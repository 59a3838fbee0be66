#pragma once

// Discovery and links of the benchmarks stay on loopback: "FIND" goes to
// 127.0.0.1 at `udp_port` (a port nobody answers, unless a simulator or a
// responder crowd listens there) and links go to `tcp_port`.

#include "link/ethernet_driver.h"

#include <QHostAddress>

inline void discover_on_loopback(quint16 udp_port, quint16 tcp_port)
{
    ethernet_driver::endpoints loopback;
    loopback.discovery_address = QHostAddress::LocalHost;
    loopback.discovery_port = udp_port;
    loopback.link_port = tcp_port;
    ethernet_driver::set_endpoints_for_tests(loopback);
}
