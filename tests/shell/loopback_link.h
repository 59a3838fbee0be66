#pragma once

#include "link/ethernet_driver.h"

#include <QHostAddress>
#include <QUdpSocket>

// Points instrument discovery and the TCP link of every Ethernet driver made
// afterwards at a loopback socket of this process, so no packet of a test
// leaves the host. The socket only swallows the "FIND" datagrams.
inline void keep_link_on_loopback()
{
    static QUdpSocket *sink = nullptr;
    if (sink != nullptr)
        return;
    sink = new QUdpSocket;
    sink->bind(QHostAddress(QHostAddress::LocalHost), 0);
    ethernet_driver::endpoints targets;
    targets.discovery_address = QHostAddress::LocalHost;
    targets.discovery_port = sink->localPort();
    targets.link_port = sink->localPort();
    ethernet_driver::set_endpoints_for_tests(targets);
}
