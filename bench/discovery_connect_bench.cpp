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
//
// instrument_listed_behind_answerers/N/last: the same controller and
// transport with the real discovery pace (one "FIND" a second). N more
// addresses, 127.0.0.2 and up, answer discovery with an identity line but
// refuse the probe's TCP connection; the instrument at 127.0.0.1 answers
// first (last = 0) or after all of them (last = 1). The figure is the time
// from the controller's start until a device list names the instrument
// (manual time, wall clock); found = 0 when no list named it within
// listing_limit_ms, and the time is then that limit.

#include "link/communication_app.h"
#include "link/communication_response_thread.h"
#include "link/ethernet_driver.h"
#include "tests/shell/loopback_link.h"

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

// The hub, on 127.0.0.1, takes every "FIND" and answers it with the identity
// from its own address and from each answerer's, its own first or last.
void answer_every_find(QUdpSocket &hub, const std::vector<std::unique_ptr<QUdpSocket>> &answerers, bool hub_first)
{
    hub.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QObject::connect(&hub, &QUdpSocket::readyRead, [&hub, &answerers, hub_first] {
        while (hub.hasPendingDatagrams()) {
            const QNetworkDatagram find = hub.receiveDatagram();
            const quint16 reply_port = quint16(find.senderPort());
            if (hub_first)
                hub.writeDatagram(identity, find.senderAddress(), reply_port);
            for (const auto &answerer : answerers)
                answerer->writeDatagram(identity, find.senderAddress(), reply_port);
            if (!hub_first)
                hub.writeDatagram(identity, find.senderAddress(), reply_port);
        }
    });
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
        answer_every_find(hub, answerers, false);
        point_ethernet_at(hub.localPort(), port);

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

// Answers "*IDN?" with the identity on every connection.
struct identity_responder {
    QTcpServer server;

    bool listen(const QString &address, quint16 port)
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, [socket] {
                    if (socket->readAll().contains("*IDN?"))
                        socket->write(identity);
                });
            }
        });
        return server.listen(QHostAddress(address), port);
    }
};

constexpr int listing_limit_ms = 120000;

void instrument_listed_behind_answerers(benchmark::State &state)
{
    const int others = int(state.range(0));
    const bool instrument_last = state.range(1) != 0;
    for (auto _ : state) {
        identity_responder instrument;
        if (!instrument.listen(QStringLiteral("127.0.0.1"), 0)) {
            state.SkipWithError("no listener");
            return;
        }
        std::vector<std::unique_ptr<QUdpSocket>> answerers;
        for (int i = 0; i < others; ++i) {
            answerers.push_back(std::make_unique<QUdpSocket>());
            if (!answerers.back()->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 2)), 0)) {
                state.SkipWithError("no loopback address");
                return;
            }
        }
        QUdpSocket hub;
        answer_every_find(hub, answerers, !instrument_last);
        point_ethernet_at(hub.localPort(), instrument.server.serverPort());

        QElapsedTimer waited;
        waited.start();
        auto app = std::make_unique<communication_app>();
        bool listed = false;
        QObject context;
        QObject::connect(app.get(), &communication_app::communication_app_device_list_signal, &context,
                         [&](const QList<QStringList> &devices) {
                             for (const QStringList &device : devices)
                                 listed = listed || (device.value(1) == QLatin1String("127.0.0.1")
                                                     && !device.value(2).isEmpty());
                         }, Qt::QueuedConnection);
        auto response = std::make_unique<communication_response_thread>(
            nullptr, communication_response_thread::default_sleep_interval_ms, app.get());
        response->start();
        serve_until([&] { return listed; }, listing_limit_ms);
        state.SetIterationTime(double(waited.nsecsElapsed()) / 1e9);
        state.counters["found"] = listed ? 1 : 0;
        app->interrupt_link_operations();
        response.reset();
        app.reset();
        ethernet_driver::set_endpoints_for_tests(ethernet_driver::endpoints{});
    }
}

BENCHMARK(connect_behind_probing)->Arg(15)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(instrument_listed_behind_answerers)
    ->Args({31, 0})
    ->Args({31, 1})
    ->Args({40, 0})
    ->Args({40, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
