// How long a connect waits while the instrument list is being probed.
//
// connect_behind_probing/N: the link controller on its response thread with
// the real transport, discovery pointed at loopback. The chosen instrument
// listens on 127.0.0.1; N more instruments on 127.0.0.2 and up answer
// discovery and take the probe's TCP connection but never answer it (a busy
// instrument; each probe then costs its full waits). Once the first of them
// is being probed, a connect to 127.0.0.1 is requested; the time until its
// first command ("HSBI1") reaches the chosen instrument is the figure
// (manual time, wall clock, one run per iteration). Leaves out: the JSON
// read and everything after the connect's first command.

#include "link/communication_app.h"
#include "link/communication_response_thread.h"
#include "link/ethernet_driver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace {

const QByteArray identity = "Lockin DA2011 Ver:1.2.3 SN:DA20110042\r";

// A TCP listener that keeps what its connections send.
struct listener {
    QTcpServer server;
    QByteArray received;
    int connections = 0;

    bool listen(const QString &address, quint16 port)
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { received += socket->readAll(); });
            }
        });
        return server.listen(QHostAddress(address), port);
    }
};

template <typename P>
bool serve_until(P done, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void connect_behind_probing(benchmark::State &state)
{
    const int others = int(state.range(0));
    for (auto _ : state) {
        listener chosen;
        if (!chosen.listen(QStringLiteral("127.0.0.1"), 0)) {
            state.SkipWithError("no listener");
            return;
        }
        const quint16 port = chosen.server.serverPort();
        std::vector<std::unique_ptr<listener>> busy;
        std::vector<std::unique_ptr<QUdpSocket>> answerers;
        for (int i = 0; i < others; ++i) {
            const QString address = QStringLiteral("127.0.0.%1").arg(i + 2);
            busy.push_back(std::make_unique<listener>());
            answerers.push_back(std::make_unique<QUdpSocket>());
            if (!busy.back()->listen(address, port) || !answerers.back()->bind(QHostAddress(address), 0)) {
                state.SkipWithError("no loopback address");
                return;
            }
        }
        QUdpSocket hub;
        hub.bind(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&hub, &QUdpSocket::readyRead, [&] {
            while (hub.hasPendingDatagrams()) {
                const QNetworkDatagram find = hub.receiveDatagram();
                const quint16 reply_port = quint16(find.senderPort());
                for (const auto &answerer : answerers)
                    answerer->writeDatagram(identity, find.senderAddress(), reply_port);
                hub.writeDatagram(identity, find.senderAddress(), reply_port);
            }
        });
        ethernet_driver::endpoints loopback;
        loopback.discovery_address = QHostAddress::LocalHost;
        loopback.discovery_port = hub.localPort();
        loopback.link_port = port;
        ethernet_driver::set_endpoints_for_tests(loopback);

        auto app = std::make_unique<communication_app>();
        auto response = std::make_unique<communication_response_thread>(
            nullptr, communication_response_thread::default_sleep_interval_ms, app.get());
        response->start();
        const bool probing = serve_until([&] { return others == 0 || busy[0]->connections > 0; }, 120000);
        QElapsedTimer waited;
        waited.start();
        app->communication_app_connect_device_set_slot(QStringLiteral("127.0.0.1"), 1);
        const bool reached = serve_until([&] { return chosen.received.contains("HSBI1\r"); }, 120000);
        state.SetIterationTime(double(waited.nsecsElapsed()) / 1e9);
        if (!probing || !reached)
            state.SkipWithError("the connect did not reach the instrument");
        response.reset();
        app.reset();
        ethernet_driver::set_endpoints_for_tests(ethernet_driver::endpoints{});
    }
}

BENCHMARK(connect_behind_probing)->Arg(15)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
