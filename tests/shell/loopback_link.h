#pragma once

#include "link/ethernet_driver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QUdpSocket>

// Points instrument discovery and the TCP link of every Ethernet driver made
// afterwards in this test at these loopback ports (a simulated instrument's).
inline void point_ethernet_at(quint16 discovery_port, quint16 link_port)
{
    ethernet_driver::endpoints targets;
    targets.discovery_address = QHostAddress::LocalHost;
    targets.discovery_port = discovery_port;
    targets.link_port = link_port;
    ethernet_driver::set_endpoints_for_tests(targets);
}

// Points instrument discovery and the TCP link of every Ethernet driver made
// afterwards in this test at loopback sockets of this process, so no packet
// of a test leaves the host. The UDP socket swallows the "FIND" datagrams;
// the TCP server accepts a link and never answers, like an instrument that
// hangs. The sockets serve every test of the process; the endpoints are set
// at each call, as each test starts with them reset.
inline void keep_link_on_loopback()
{
    static QUdpSocket *discovery_sink = nullptr;
    static QTcpServer *silent_instrument = nullptr;
    if (discovery_sink == nullptr) {
        discovery_sink = new QUdpSocket;
        discovery_sink->bind(QHostAddress(QHostAddress::LocalHost), 0);
        silent_instrument = new QTcpServer;
        silent_instrument->listen(QHostAddress(QHostAddress::LocalHost), 0);
    }
    point_ethernet_at(discovery_sink->localPort(), silent_instrument->serverPort());
}
