// The connect flow end to end: the main window with its link controller and
// threads against the simulated instrument over its pseudo-terminal and over
// TCP on loopback (discovery pointed at the peer's loopback port).

#include "shell/device_connect_dialog.h"
#include "shell/instrument_type_widget.h"
#include "shell/lock_in_menu_bar_manager.h"
#include "shell/main_windos_widget_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "link/probe_replies.h"
#include "link/usb_driver.h"
#include "model/app_log.h"
#include "model/device_state_store.h"
#include "model/instrument_identity.h"
#include "tests/common/free_terminal.h"
#include "tests/common/hang_watchdog.h"
#include "tests/common/line_flags.h"
#include "tests/common/parent_bound_process.h"
#include "tests/common/port_question_gate.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"
#include "toolkit/circle_procees_bar.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <QUdpSocket>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int discovery_wait_ms = watchdog_ms;
constexpr int connect_wait_ms = watchdog_ms;
// A connect to a silent instrument gives up only after every identity
// attempt has waited its full read time (about 18 s on an idle machine);
// the bound only catches a hang.
constexpr int give_up_wait_ms = 120000;

QStringList tab_titles(const QTabWidget *pane)
{
    QStringList titles;
    for (int i = 0; i < pane->count(); ++i)
        titles.append(pane->tabText(i));
    return titles;
}

class connect_flow : public ::testing::Test
{
protected:
    // Makes the window once the link's endpoints are set: the Ethernet driver
    // reads them when it is made. `pty` joins the serial port list.
    void open_window(const QString &pty)
    {
        window = std::make_unique<main_window>();
        if (!pty.isEmpty()) {
            // The first enumeration comes some 200 response-thread passes after
            // the start, long after this.
            link()->device_manager()->transport().serial_driver().add_listed_port_for_tests(pty);
        }
        QObject::connect(link(), &communication_app::communication_app_connect_result_signal, window.get(),
                [this](uchar code, const QString &) { results.append(code); });
        window->show();
        pages = window->findChild<QStackedWidget *>(QStringLiteral("function_work_space_windows_widget"));
        upper = window->findChild<QTabWidget *>(QStringLiteral("top_multiple_work_space_tab_widget"));
        lower = window->findChild<QTabWidget *>(QStringLiteral("bottom_multiple_work_space_tab_widget"));
        ASSERT_TRUE(pages && upper && lower);
    }

    // Discovery asks a socket that never answers, and an Ethernet connect
    // goes to `link_port`: the instrument is listed on its serial port only.
    void leave_discovery_unanswered(quint16 link_port)
    {
        discovery_sink.bind(QHostAddress(QHostAddress::LocalHost), 0);
        point_ethernet_at(discovery_sink.localPort(), link_port);
    }

    communication_app *link() const { return window->initializations()->link_controller(); }
    lock_in_menu_bar_manager *bar() const { return window->menu_bar(); }

    instrument_type_widget *card_of(const QString &kind)
    {
        for (instrument_type_widget *card : window->page_manager()->cards()) {
            if ((kind == QLatin1String("usb")) == !card->usb_port().isEmpty())
                return card;
        }
        return nullptr;
    }

    bool wait_for_card(const QString &kind) { return QTest::qWaitFor([&]() { return card_of(kind); }, discovery_wait_ms); }

    static bool card_idle(const instrument_type_widget *card)
    {
        return card->findChild<QToolBox *>(QStringLiteral("instrument_tool_box"))->isEnabled() &&
               !card->findChild<QPushButton *>(QStringLiteral("instrument_connect_button"))->property("flag").toBool();
    }

    static float ring_value(const instrument_type_widget *card)
    {
        return card->findChild<circle_procees_bar *>(QStringLiteral("instrument_progress_ring"))->curve_start_value();
    }

    // The link's thread posts a connect result to each receiver in turn, the
    // test's own last: on a loaded machine it can be held up between the
    // posts while the window already shows the final result, so checks read
    // the results once the final one has come here too.
    QList<uchar> results_when_final()
    {
        (void)QTest::qWaitFor([&]() { return !results.isEmpty() && results.last() == 101; }, watchdog_ms);
        return results;
    }

    QMessageBox *fail_box() const { return bar()->connect_dialog_window()->findChild<QMessageBox *>(); }

    // The user's way through the connect dialog: its TCP/IP page, an address
    // typed, Connect.
    device_connect_dialog *connect_over_ethernet(const QString &address)
    {
        device_connect_dialog *dialog = bar()->connect_dialog_window();
        bar()->findChild<QToolButton *>(QStringLiteral("config_tool_Button"))->click();
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("Ethernet_radioButton")), Qt::LeftButton);
        dialog->findChild<QLineEdit *>(QStringLiteral("Ethernet_Address_lineEdit"))->setText(address);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Ethernet_Connect_Button")), Qt::LeftButton);
        return dialog;
    }

    bool back_on_instrument_page()
    {
        return QTest::qWaitFor(
            [&]() {
                return pages->currentIndex() == main_window::instrument_page && upper->count() + lower->count() == 0 &&
                       link()->current_link_state() == communication_app::link_idle_poll;
            },
            connect_wait_ms);
    }

    QUdpSocket discovery_sink;
    std::unique_ptr<main_window> window;
    QStackedWidget *pages = nullptr;
    QTabWidget *upper = nullptr;
    QTabWidget *lower = nullptr;
    QList<uchar> results;
    device_state_store store;
};

struct link_case
{
    const char *kind;
    const char *model;
    const char *interface_text;
};

void PrintTo(const link_case &c, std::ostream *out)
{
    *out << c.kind << " " << c.model;
}

class connect_flow_link : public connect_flow, public ::testing::WithParamInterface<link_case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(da2011.start(QStringLiteral("DA2011")));
        ASSERT_TRUE(va2041.start(QStringLiteral("VA2041")));
        point_ethernet_at(va2041.udp_port, va2041.tcp_port);
        open_window(da2011.pty_path);
        ASSERT_TRUE(wait_for_card(QStringLiteral("usb")));
        ASSERT_TRUE(wait_for_card(QStringLiteral("ethernet")));
    }

    // Clicks the card of the case's link and waits for the tool-window area.
    instrument_type_widget *connect_card()
    {
        instrument_type_widget *card = card_of(QString::fromLatin1(GetParam().kind));
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&]() { return upper->count() + lower->count() == 2; }, connect_wait_ms));
        return card;
    }

    sim_test_peer da2011;
    sim_test_peer va2041;
};

TEST_P(connect_flow_link, one_click_connects_and_the_dialog_disconnects)
{
    const link_case &c = GetParam();
    const QStringList models = {
        window->page_manager()->cards().at(0)->findChild<QLabel *>(QStringLiteral("instrument_model_label"))->text(),
        window->page_manager()->cards().at(1)->findChild<QLabel *>(QStringLiteral("instrument_model_label"))->text()};
    EXPECT_TRUE(models.contains("DA2011") && models.contains("VA2041")) << models.join(',').toStdString();

    instrument_type_widget *card = connect_card();
    EXPECT_EQ(results_when_final(), QList<uchar>({30, 100, 101}));
    EXPECT_EQ(pages->currentIndex(), main_window::tool_window_page);
    EXPECT_EQ(tab_titles(upper), QStringList({"Lock_in"}));
    EXPECT_EQ(tab_titles(lower), QStringList({"Numeric"}));
    EXPECT_TRUE(card->is_selected());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return ring_value(card) >= 100; }, watchdog_ms));
    EXPECT_EQ(store.get_device_string(0), c.model);
    EXPECT_EQ(store.get_device_string(3), c.interface_text);

    // The tool bar, laid out from the instrument's JSON: every shown button
    // 80 px after the one before, "&Help" in the next place.
    auto *tools = bar()->findChild<QWidget *>(QStringLiteral("new_function_tool_bar"));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return tools->isVisible(); }, watchdog_ms));
    int expected_x = 160;
    for (QToolButton *button : tools->findChildren<QToolButton *>()) {
        if (button->objectName() == QLatin1String("device_tool_button") || button->isHidden())
            continue;
        expected_x = std::max(expected_x, button->x() + 80);
    }
    EXPECT_TRUE(bar()->findChild<QToolButton *>(QStringLiteral("lock_in_tool_button"))->isVisible());
    EXPECT_EQ(bar()->findChild<QToolButton *>(QStringLiteral("lock_in_tool_button"))->pos(), QPoint(160, 0));
    EXPECT_EQ(bar()->findChild<QToolButton *>(QStringLiteral("help_tool_button"))->pos(), QPoint(expected_x, 0));

    device_connect_dialog *dialog = bar()->connect_dialog_window();
    bar()->findChild<QToolButton *>(QStringLiteral("config_tool_Button"))->click();
    ASSERT_TRUE(dialog->isVisible());
    auto *button = dialog->findChild<QPushButton *>(
        QString::fromLatin1(QLatin1String(c.kind) == "usb" ? "USB_Connect_Button" : "Ethernet_Connect_Button"));
    EXPECT_EQ(button->text(), "Disconnect");
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_TRUE(back_on_instrument_page());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(tools->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return card_idle(card) && ring_value(card) == 0; }, watchdog_ms));
    EXPECT_TRUE(window->page_manager()->logo_animation_running());
}

// With the lock-in and numeric windows streaming, the instrument drops the
// link: the user is told, and connecting again is left to them.
TEST_P(connect_flow_link, link_pulled_by_the_instrument_ends_disconnected_and_says_so)
{
    instrument_type_widget *card = connect_card();
    ASSERT_EQ(pages->currentIndex(), main_window::tool_window_page);
    QMessageBox *lost = bar()->connect_dialog_window()->findChild<QMessageBox *>(QStringLiteral("link_lost_box"));
    ASSERT_NE(lost, nullptr);
    EXPECT_FALSE(lost->isVisible());
    if (QLatin1String(GetParam().kind) == "usb")
        ASSERT_TRUE(da2011.control(QStringLiteral("close")));
    else
        ASSERT_TRUE(va2041.control(QStringLiteral("close")));

    EXPECT_TRUE(back_on_instrument_page());
    EXPECT_FALSE(bar()->findChild<QWidget *>(QStringLiteral("new_function_tool_bar"))->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return card_idle(card); }, watchdog_ms));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return lost->isVisible(); }, watchdog_ms));
    EXPECT_EQ(lost->windowTitle(), "Connection lost!");
    EXPECT_EQ(lost->text(), "The link to the instrument was lost. Check the cable or the network, then connect again.");
    EXPECT_EQ(lost->icon(), QMessageBox::Critical);
    EXPECT_FALSE(fail_box()->isVisible());

    EXPECT_EQ(link()->current_link_state(), communication_app::link_idle_poll);
    lost->findChild<QPushButton *>()->click();
    EXPECT_FALSE(lost->isVisible());
}

INSTANTIATE_TEST_SUITE_P(links, connect_flow_link,
                         ::testing::Values(link_case{"usb", "DA2011", "USB2.0"},
                                           link_case{"ethernet", "VA2041", "ETHERNET"}),
                         [](const ::testing::TestParamInfo<link_case> &info) {
                             return std::string(info.param.kind);
                         });

TEST_F(connect_flow, failed_connect_shows_the_failure_box_and_resets_the_card)
{
    auto peer = std::make_unique<sim_test_peer>();
    ASSERT_TRUE(peer->start(QStringLiteral("DA2011")));
    leave_discovery_unanswered(peer->tcp_port);
    open_window(peer->pty_path);
    ASSERT_TRUE(wait_for_card(QStringLiteral("usb")));

    // The instrument falls silent between the listing and the click. (Ending
    // the peer would free its pseudo-terminal's number, which another
    // process on this machine may take at once and answer on.)
    ASSERT_TRUE(peer->control(QStringLiteral("stall 600000")));
    instrument_type_widget *card = card_of(QStringLiteral("usb"));
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&]() { return fail_box()->isVisible(); }, give_up_wait_ms));
    EXPECT_EQ(fail_box()->windowTitle(), "Connection failed!");
    EXPECT_EQ(results_when_final().last(), 101);
    EXPECT_EQ(pages->currentIndex(), main_window::instrument_page);
    EXPECT_TRUE(card_idle(card));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return ring_value(card) == 0; }, watchdog_ms));
    EXPECT_EQ(store.get_device_string(0), "No Instrument");
}

// The address typed into a card is refused before anything is sent: the
// card looks idle again, and the user reads why.
TEST_F(connect_flow, a_card_address_that_is_refused_leaves_the_card_idle)
{
    sim_test_peer va2041;
    ASSERT_TRUE(va2041.start(QStringLiteral("VA2041")));
    point_ethernet_at(va2041.udp_port, va2041.tcp_port);
    open_window(QString());
    ASSERT_TRUE(wait_for_card(QStringLiteral("ethernet")));
    instrument_type_widget *card = card_of(QStringLiteral("ethernet"));
    auto *address_box = bar()->connect_dialog_window()->findChild<QMessageBox *>(QStringLiteral("address_box"));
    ASSERT_NE(address_box, nullptr);

    // An empty address is ignored; any other is explained.
    const struct {
        const char *typed;
        bool explained;
    } cases[] = {{"instrument.local", true}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto *edit = card->findChild<QLineEdit *>(QStringLiteral("instrument_ethernet_edit"));
        edit->setText(QString::fromLatin1(c.typed));
        emit edit->editingFinished();
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")), Qt::LeftButton);
        EXPECT_TRUE(card_idle(card));
        EXPECT_EQ(ring_value(card), 0);
        EXPECT_EQ(address_box->isVisible(), c.explained);
        address_box->hide();
    }
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(link()->current_link_state(), communication_app::link_idle_poll);
    EXPECT_EQ(pages->currentIndex(), main_window::instrument_page);
}

QString serial_of(const instrument_type_widget *card)
{
    return card->findChild<QLabel *>(QStringLiteral("instrument_serial_label"))->text();
}

// Another instrument answers discovery from the address of the one listed:
// it is asked who it is and its card replaces the old one.
TEST_F(connect_flow, an_instrument_swapped_on_the_same_address_is_probed_and_shown)
{
    sim_test_peer va2041;
    ASSERT_TRUE(va2041.start(QStringLiteral("VA2041"), {QStringLiteral("--echo-commands")}));
    point_ethernet_at(va2041.udp_port, va2041.tcp_port);
    open_window(QString());
    ASSERT_TRUE(wait_for_card(QStringLiteral("ethernet")));
    EXPECT_EQ(serial_of(card_of(QStringLiteral("ethernet"))), "VA20410001");
    // Reading the simulator's echo stops the event loop that the probes need:
    // each probe is waited for by its result first.
    ASSERT_TRUE(va2041.wait_for_command(QStringLiteral("*IDN?"), discovery_wait_ms));

    ASSERT_TRUE(va2041.control(QStringLiteral("swap on")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() {
            instrument_type_widget *card = card_of(QStringLiteral("ethernet"));
            return card && serial_of(card) == QLatin1String("VA20410002");
        },
        discovery_wait_ms));
    EXPECT_TRUE(va2041.wait_for_command(QStringLiteral("*IDN?"), discovery_wait_ms));
    EXPECT_EQ(window->page_manager()->cards().size(), 1);
}

// The last instrument goes away: its card goes with it.
TEST_F(connect_flow, the_card_of_the_last_instrument_gone_is_removed)
{
    auto va2041 = std::make_unique<sim_test_peer>();
    ASSERT_TRUE(va2041->start(QStringLiteral("VA2041")));
    point_ethernet_at(va2041->udp_port, va2041->tcp_port);
    open_window(QString());
    ASSERT_TRUE(wait_for_card(QStringLiteral("ethernet")));

    va2041.reset();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return window->page_manager()->cards().isEmpty(); }, discovery_wait_ms));
}

// The console was closed while connected, so the instrument still streams
// when the next one starts: its probe and its connect get the identity
// through the stream.
TEST_F(connect_flow, an_instrument_left_streaming_is_listed_and_connects)
{
    sim_test_peer da2011;
    // Streaming as fast as the link takes it, with a quarter megabyte waiting
    // to be sent: stream bytes always come before an answer.
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"),
                             {QStringLiteral("--flood"), QStringLiteral("--backlog-bytes"), QStringLiteral("262144")}));
    leave_discovery_unanswered(da2011.tcp_port);
    open_window(da2011.pty_path);
    ASSERT_TRUE(wait_for_card(QStringLiteral("usb")));
    QTest::mouseClick(
        card_of(QStringLiteral("usb"))->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")),
        Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    // Raw samples as well, so that stream bytes are always waiting.
    link()->communication_app_adc_tranfser_start_slot();
    window.reset();
    results.clear();

    open_window(da2011.pty_path);
    ASSERT_TRUE(wait_for_card(QStringLiteral("usb")));
    instrument_type_widget *card = card_of(QStringLiteral("usb"));
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("instrument_model_label"))->text(), "DA2011");
    EXPECT_EQ(serial_of(card), "DA20110001");
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    EXPECT_EQ(results_when_final(), QList<uchar>({30, 100, 101}));
    EXPECT_EQ(store.get_device_string(0), "DA2011");
}

// The instrument answers who it is but breaks off its description: the user
// reads that, and the log counts the bytes that did come.
TEST_F(connect_flow, a_description_cut_short_is_reported_as_unreadable)
{
    sim_test_peer va2041;
    ASSERT_TRUE(va2041.start(QStringLiteral("VA2041"), {QStringLiteral("--close-after"), QStringLiteral("3000")}));
    leave_discovery_unanswered(va2041.tcp_port);
    open_window(QString());
    QFile log(app_log_file_path());
    const qint64 log_start = log.exists() ? log.size() : 0;

    connect_over_ethernet(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return fail_box()->isVisible(); }, give_up_wait_ms));
    EXPECT_EQ(fail_box()->windowTitle(), "Connection failed!");
    EXPECT_EQ(fail_box()->text(), "The instrument answered, but its description could not be read.");
    EXPECT_EQ(results_when_final(), QList<uchar>({30, 101}));
    EXPECT_TRUE(back_on_instrument_page());

    // 3000 bytes less the short answers before the description.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    log.seek(log_start);
    const QRegularExpression incomplete(QStringLiteral("instrument JSON incomplete after (\\d+) bytes"));
    const QRegularExpressionMatch counted = incomplete.match(QString::fromUtf8(log.readAll()));
    ASSERT_TRUE(counted.hasMatch());
    EXPECT_GT(counted.captured(1).toInt(), 2800);
    EXPECT_LT(counted.captured(1).toInt(), 3000);

    // The next failure, with nothing at the address, has its own text again.
    fail_box()->hide();
    connect_over_ethernet(QStringLiteral("127.0.0.3"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return fail_box()->isVisible(); }, connect_wait_ms));
    EXPECT_EQ(fail_box()->text(), "Couldn't find a device at the communication port or is occupied by another program.");
}

// Answers the connect like an instrument whose model this program does not know.
class unknown_model_instrument : public QObject
{
public:
    unknown_model_instrument()
    {
        QFile json(QStringLiteral(LOCKIN_TEST_DATA_DIR "/da2011_capability.json"));
        if (json.open(QIODevice::ReadOnly))
            description = json.readAll();
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this]() {
            QTcpSocket *peer = server.nextPendingConnection();
            ++connections;
            connect(peer, &QTcpSocket::disconnected, this, [this]() { ++closed; });
            connect(peer, &QTcpSocket::readyRead, this, [this, peer]() { answer(peer); });
        });
    }

    QTcpServer server;
    QByteArray description;
    int connections = 0;
    int closed = 0;

private:
    void answer(QTcpSocket *peer)
    {
        received += peer->readAll();
        while (received.contains('\r')) {
            const int end = received.indexOf('\r');
            const QByteArray line = received.left(end);
            received.remove(0, end + 1);
            if (line.contains("*IDN?"))
                peer->write("Simulated XY1234 Ver:1.0 SN:XY0001\r");
            else if (line == "JSON")
                peer->write(description);
        }
    }

    QByteArray received;
};

TEST_F(connect_flow, unknown_model_is_refused_and_the_link_dropped)
{
    unknown_model_instrument instrument;
    ASSERT_FALSE(instrument.description.isEmpty());
    leave_discovery_unanswered(instrument.server.serverPort());
    open_window(QString());

    device_connect_dialog *dialog = connect_over_ethernet(QStringLiteral("127.0.0.1"));

    ASSERT_TRUE(QTest::qWaitFor([&]() { return fail_box()->isVisible(); }, connect_wait_ms));
    EXPECT_EQ(instrument.connections, 1);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return instrument.closed == 1; }, connect_wait_ms));
    EXPECT_TRUE(back_on_instrument_page());
    EXPECT_EQ(results_when_final(), QList<uchar>({30, 100, 101}));
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("Ethernet_Connect_Button"))->text(), "Connect");
    EXPECT_EQ(store.get_device_string(0), "No Instrument");
    EXPECT_FALSE(bar()->findChild<QWidget *>(QStringLiteral("new_function_tool_bar"))->isVisible());
}

// A board that is no instrument, on a pseudo-terminal whose master this
// test holds: it never answers, and counts the identity questions it got.
class silent_board : public free_terminal
{
public:
    int questions()
    {
        char bytes[256];
        ssize_t n;
        while ((n = ::read(master, bytes, sizeof bytes)) > 0)
            received.append(bytes, int(n));
        return int(received.count("*IDN?\r"));
    }

private:
    QByteArray received;
};

// Waits while the identity questions `asked` counts go on until there are
// `count`: each must come within discovery_wait_ms of the one before. A run
// of probes walks every process once per probe, seconds each on a server
// with thousands of them, so a bound on the whole run would not fit every
// machine; a probe that never comes is the hang this catches. False when
// one did not come.
template <typename counter>
bool questions_reach(counter asked, int count)
{
    for (int seen = asked(); seen < count; seen = asked()) {
        if (!QTest::qWaitFor([&]() { return asked() > seen; }, discovery_wait_ms))
            return false;
    }
    return true;
}

// A board that is no instrument resets when a probe drops its DTR and
// enumerates again: here its port leaves the list after each enumeration
// that listed it and comes back at the next. Beside it a port that never
// answers stays listed. However often the list changes, each of them gets
// its few probes and no more.
TEST_F(connect_flow, a_port_that_keeps_leaving_and_the_port_beside_it_are_probed_a_few_times_only)
{
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011")));
    leave_discovery_unanswered(da2011.tcp_port);
    silent_board board;
    silent_board steady;
    ASSERT_FALSE(board.path.isEmpty() || steady.path.isEmpty());
    open_window(da2011.pty_path);
    usb_driver &ports = link()->device_manager()->transport().serial_driver();
    ports.add_listed_port_for_tests(steady.path);
    ports.add_listed_port_for_tests(board.path);
    auto *listed = bar()->connect_dialog_window()->findChild<QComboBox *>(QStringLiteral("USB_Device"));
    ASSERT_NE(listed, nullptr);
    const auto board_listed = [&]() { return listed->findText(board.path) >= 0; };
    ASSERT_TRUE(wait_for_card(QStringLiteral("usb")));

    for (int comeback = 0; comeback < 8; ++comeback) {
        SCOPED_TRACE(comeback);
        ASSERT_TRUE(QTest::qWaitFor(board_listed, discovery_wait_ms));
        ports.remove_listed_port_for_tests(board.path);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !board_listed(); }, discovery_wait_ms));
        ports.add_listed_port_for_tests(board.path);
    }
    ASSERT_TRUE(QTest::qWaitFor(board_listed, discovery_wait_ms));
    EXPECT_GE(board.questions(), 1);
    EXPECT_LE(board.questions(), probe_replies::unanswered_probe_limit);
    EXPECT_GE(steady.questions(), 1);
    EXPECT_LE(steady.questions(), probe_replies::unanswered_probe_limit);
    ASSERT_NE(card_of(QStringLiteral("usb")), nullptr);
    EXPECT_EQ(serial_of(card_of(QStringLiteral("usb"))), "DA20110001");
}

// A board that is no instrument spends its probes on ttyACM95 and is
// unplugged; within the minute the instrument is plugged in and the system
// gives it the same name (a link made to name the instrument's port here).
// Its card comes up. Beside them a port that stays silent: the user opening
// the connect dialog gives it one probe more.
TEST_F(connect_flow, an_instrument_on_the_name_of_a_silent_board_gets_its_card)
{
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011")));
    leave_discovery_unanswered(da2011.tcp_port);
    silent_board board;
    silent_board steady;
    ASSERT_FALSE(board.path.isEmpty() || steady.path.isEmpty());
    const QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    const QString name = dev.filePath(QStringLiteral("ttyACM95"));
    ASSERT_TRUE(QFile::link(board.path, name));
    open_window(QString());
    usb_driver &ports = link()->device_manager()->transport().serial_driver();
    ports.add_listed_port_for_tests(steady.path);
    ports.add_listed_port_for_tests(name, QStringLiteral("1a86:7523:"));
    ASSERT_TRUE(questions_reach([&]() { return board.questions() + steady.questions(); },
                                2 * probe_replies::unanswered_probe_limit))
        << "the board was asked " << board.questions() << " times, the port beside it " << steady.questions();
    ASSERT_EQ(board.questions(), probe_replies::unanswered_probe_limit);
    ASSERT_EQ(steady.questions(), probe_replies::unanswered_probe_limit);

    ports.remove_listed_port_for_tests(name);
    ASSERT_TRUE(QFile::remove(name) && QFile::link(da2011.pty_path, name));
    ports.add_listed_port_for_tests(name, QStringLiteral("0483:5740:DA20110001"));
    ASSERT_TRUE(wait_for_card(QStringLiteral("usb")));
    EXPECT_EQ(card_of(QStringLiteral("usb"))->usb_port(), name);
    EXPECT_EQ(serial_of(card_of(QStringLiteral("usb"))), "DA20110001");
    EXPECT_EQ(board.questions(), probe_replies::unanswered_probe_limit);

    EXPECT_EQ(steady.questions(), probe_replies::unanswered_probe_limit);
    bar()->findChild<QToolButton *>(QStringLiteral("config_tool_Button"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return steady.questions() > probe_replies::unanswered_probe_limit; },
                                discovery_wait_ms));
    EXPECT_EQ(steady.questions(), probe_replies::unanswered_probe_limit + 1);

    // That one probe and no more: a board plugged in now is probed at the
    // next enumeration, the one after and after one skipped; each of those
    // enumerations passed the silent port by.
    silent_board later;
    ASSERT_FALSE(later.path.isEmpty());
    ports.add_listed_port_for_tests(later.path);
    EXPECT_TRUE(questions_reach([&]() { return later.questions(); }, 3)) << later.questions();
    EXPECT_EQ(steady.questions(), probe_replies::unanswered_probe_limit + 1);
    EXPECT_EQ(board.questions(), probe_replies::unanswered_probe_limit);
}

// The line settings of a pseudo-terminal, read and written through its slave
// side as any program that opens it would.
std::optional<termios> line_settings(const QString &path, const std::optional<termios> &wanted = std::nullopt)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    termios settings{};
    const bool done = (!wanted || tcsetattr(fd, TCSANOW, &*wanted) == 0) && tcgetattr(fd, &settings) == 0;
    ::close(fd);
    return done ? std::optional<termios>(settings) : std::nullopt;
}

// True while a descriptor of this process is open on `path`.
bool open_here(const QString &path)
{
    const QString folder = QStringLiteral("/proc/self/fd/");
    for (const QString &fd : QDir(folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(folder + fd) == path)
            return true;
    }
    return false;
}

QPushButton *button_of(const QMessageBox *box, const QString &text)
{
    for (QPushButton *button : box->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Another program holds the instrument's port, which the console therefore
// lists unprobed. A connect by hand names the port and that another program
// holds it, and opens nothing until the user says so; a board plugged in
// meanwhile is asked once the user declined; once the user said yes,
// it connects, and after the disconnect the port has the line settings that
// program had given it (line input, two stop bits, RTS/CTS).
TEST_F(connect_flow, a_connect_to_a_port_another_program_holds_asks_first_and_leaves_its_settings)
{
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011")));
    leave_discovery_unanswered(da2011.tcp_port);
    const QString pty = da2011.pty_path;
    std::optional<termios> held_settings = line_settings(pty);
    ASSERT_TRUE(held_settings);
    held_settings->c_lflag |= ICANON;
    held_settings->c_oflag |= OPOST;
    held_settings->c_cflag |= CSTOPB | CRTSCTS;
    held_settings = line_settings(pty, held_settings);
    ASSERT_TRUE(held_settings);
    parent_bound_process holder;
    holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec sleep 600 < \"$0\""), pty});
    ASSERT_TRUE(holder.waitForStarted());
    const QString held = QStringLiteral("/proc/%1/fd/0").arg(holder.processId());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return QFile::symLinkTarget(held) == pty; }, watchdog_ms));

    silent_board board;
    ASSERT_FALSE(board.path.isEmpty());
    open_window(pty);
    device_connect_dialog *dialog = bar()->connect_dialog_window();
    QSignalSpy requests(dialog, &device_connect_dialog::device_window_connect_send);
    bar()->findChild<QToolButton *>(QStringLiteral("config_tool_Button"))->click();
    auto *ports = dialog->findChild<QComboBox *>(QStringLiteral("USB_Device"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return ports->findText(pty) >= 0; }, discovery_wait_ms));
    auto *connect_button = dialog->findChild<QPushButton *>(QStringLiteral("USB_Connect_Button"));
    auto *asked = dialog->findChild<QMessageBox *>(QStringLiteral("held_port_box"));
    ASSERT_NE(asked, nullptr);

    const struct {
        const char *answer;
        int requests;
    } answers[] = {{"Cancel", 0}, {"Connect", 1}};
    for (const auto &answer : answers) {
        SCOPED_TRACE(answer.answer);
        ports->setCurrentIndex(ports->findText(pty));
        QTest::mouseClick(connect_button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return asked->isVisible(); }, watchdog_ms));
        EXPECT_EQ(asked->text(), QStringLiteral("Another program holds the port %1. Connecting to it takes part of "
                                                "what the instrument sends away from that program, and that program "
                                                "may take part of it from this one. Connect anyway?")
                                     .arg(pty));
        EXPECT_EQ(requests.count(), 0);
        EXPECT_EQ(link()->current_link_state(), communication_app::link_idle_poll);
        EXPECT_EQ(connect_button->text(), "Connect");
        QPushButton *button = button_of(asked, QString::fromLatin1(answer.answer));
        ASSERT_NE(button, nullptr);
        const bool given_up = answer.requests == 0;
        if (given_up) {
            link()->device_manager()->transport().serial_driver().add_listed_port_for_tests(board.path);
            link()->communication_app_device_list_request_slot();
        }
        button->click();
        EXPECT_FALSE(asked->isVisible());
        EXPECT_EQ(requests.count(), answer.requests);
        // The poll, held from the click, goes on once the connect is given up.
        if (given_up) {
            EXPECT_TRUE(QTest::qWaitFor([&]() { return board.questions() > 0; }, discovery_wait_ms));
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&]() { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    EXPECT_EQ(store.get_device_string(0), "DA2011");

    bar()->findChild<QToolButton *>(QStringLiteral("config_tool_Button"))->click();
    ASSERT_EQ(connect_button->text(), "Disconnect");
    QTest::mouseClick(connect_button, Qt::LeftButton);
    ASSERT_TRUE(back_on_instrument_page());
    // The link closes the port after the page has gone back, and puts the
    // settings back just before; root could read them through its
    // exclusive hold earlier, so the check waits for the close itself.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !open_here(pty); }, watchdog_ms));
    const std::optional<termios> after = line_settings(pty);
    ASSERT_TRUE(after);
    EXPECT_EQ(flags_of(*after), flags_of(*held_settings));
    holder.kill();
    holder.waitForFinished();
}

// Two instruments of one model on two ports, and the question whether
// another program holds the first port slow, as on a server with thousands
// of processes. The user clicks the first card and, 20 ms later, the
// second: the second request is refused with a word, and the connect
// dialog, the cards and the link all name the first instrument, the one
// the console connects to.
TEST_F(connect_flow, a_card_clicked_while_the_port_of_another_is_checked_is_refused_and_the_first_connects)
{
    sim_test_peer first;
    sim_test_peer second;
    ASSERT_TRUE(first.start(QStringLiteral("DA2011")));
    ASSERT_TRUE(second.start(QStringLiteral("DA2011")));
    leave_discovery_unanswered(first.tcp_port);
    port_question_gate gate;
    open_window(first.pty_path);
    link()->device_manager()->transport().serial_driver().add_listed_port_for_tests(second.pty_path);
    const auto card_on = [&](const QString &port) -> instrument_type_widget * {
        for (instrument_type_widget *card : window->page_manager()->cards()) {
            if (card->usb_port() == port)
                return card;
        }
        return nullptr;
    };
    const auto click = [&](const QString &port) {
        QTest::mouseClick(card_on(port)->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")),
                          Qt::LeftButton);
    };
    ASSERT_TRUE(QTest::qWaitFor([&]() { return card_on(first.pty_path) && card_on(second.pty_path); },
                                discovery_wait_ms));
    ASSERT_TRUE(gate.hold(first.pty_path));
    auto *ports = bar()->connect_dialog_window()->findChild<QComboBox *>(QStringLiteral("USB_Device"));
    ASSERT_NE(ports, nullptr);
    // What each part names: the dialog's port, then the selected cards' ports.
    const auto named = [&]() {
        QStringList names{extract_port_name(ports->currentText())};
        for (instrument_type_widget *card : window->page_manager()->cards()) {
            if (card->is_selected())
                names.append(card->usb_port());
        }
        return names.join(QLatin1Char(' ')).toStdString();
    };
    const std::string first_named = (first.pty_path + QLatin1Char(' ') + first.pty_path).toStdString();

    click(first.pty_path);
    QTest::qWait(20);
    click(second.pty_path);
    EXPECT_EQ(named(), first_named);
    EXPECT_TRUE(card_idle(card_on(second.pty_path)));
    EXPECT_FALSE(card_idle(card_on(first.pty_path)));
    auto *busy = bar()->connect_dialog_window()->findChild<QMessageBox *>(QStringLiteral("connect_busy_box"));
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->text().toStdString(),
              QStringLiteral("The console is connecting to %1. Connect to %2 once that connect has ended.")
                  .arg(first.pty_path, second.pty_path)
                  .toStdString());
    EXPECT_EQ(link()->current_link_state(), communication_app::link_idle_poll);

    ASSERT_TRUE(gate.release());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    EXPECT_EQ(results_when_final(), QList<uchar>({30, 100, 101}));
    EXPECT_TRUE(open_here(first.pty_path));
    EXPECT_FALSE(open_here(second.pty_path));
    EXPECT_EQ(named(), first_named);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return ring_value(card_on(first.pty_path)) >= 100; }, watchdog_ms));
    EXPECT_EQ(ring_value(card_on(second.pty_path)), 0);
}

// A connect started on a card, while the question whether another program
// holds the port runs (held here, as on a busy server): the card says so,
// since the connect dialog that says it too stays hidden, and a new device
// list then keeps the card marked and saying it. Once the port is found
// free the cards are told that the console connects, and the connect ends
// with the card connected and quiet.
TEST_F(connect_flow, a_card_says_its_port_is_checked_and_a_new_list_keeps_it_marked)
{
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011")));
    leave_discovery_unanswered(da2011.tcp_port);
    port_question_gate gate;
    open_window(da2011.pty_path);
    QList<QStringList> listed;
    QObject::connect(link(), &communication_app::communication_app_device_list_signal, window.get(),
                     [&](const QList<QStringList> &devices) { listed = devices; });
    ASSERT_TRUE(wait_for_card(QStringLiteral("usb")));
    const auto card = [&]() { return card_of(QStringLiteral("usb")); };
    const auto state_text = [&]() {
        return card()->findChild<QLabel *>(QStringLiteral("instrument_connect_state_label"))->text().toStdString();
    };
    ASSERT_NE(card()->findChild<QLabel *>(QStringLiteral("instrument_connect_state_label")), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !listed.isEmpty(); }, watchdog_ms));
    ASSERT_TRUE(gate.hold(da2011.pty_path));
    QSignalSpy said(bar(), &lock_in_menu_bar_manager::comm_connect_state_text_signal);

    QTest::mouseClick(card()->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return gate.asked(); }, watchdog_ms));
    EXPECT_FALSE(bar()->connect_dialog_window()->isVisible());
    EXPECT_EQ(state_text(), "Checking that the port is free...");
    EXPECT_FALSE(card_idle(card()));

    const QPointer<instrument_type_widget> before = card();
    emit link()->communication_app_device_list_signal(listed);
    ASSERT_TRUE(before.isNull());
    EXPECT_TRUE(card()->is_selected());
    EXPECT_FALSE(card_idle(card()));
    EXPECT_EQ(state_text(), "Checking that the port is free...");
    EXPECT_EQ(link()->current_link_state(), communication_app::link_idle_poll);

    ASSERT_TRUE(gate.release());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    EXPECT_EQ(results_when_final(), QList<uchar>({30, 100, 101}));
    QStringList texts;
    for (const QList<QVariant> &text : qAsConst(said))
        texts.append(text.at(0).toString());
    EXPECT_EQ(texts.join(QStringLiteral(" | ")).toStdString(),
              "Checking that the port is free... | Connecting... | ");
    EXPECT_TRUE(card()->is_selected());
    EXPECT_FALSE(card_idle(card()));
    EXPECT_EQ(state_text(), "");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return ring_value(card()) >= 100; }, watchdog_ms));
}

// A board is plugged in just after the user clicked the instrument's card,
// while the check of the instrument's port goes on (held here, as on a busy
// server), and the list is asked for. The board is not asked before the
// connect has ended: its answer would come while the link is busy with the
// connect and be lost. After the disconnect the poll goes on and asks it.
TEST_F(connect_flow, a_port_plugged_in_after_the_click_is_asked_only_once_the_connect_has_ended)
{
    // Room for the poll's next passes, which asked such a board at once:
    // under load a fault may slip past it, a sound run never fails by it.
    constexpr int settle_ms = 3000;
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011")));
    leave_discovery_unanswered(da2011.tcp_port);
    port_question_gate gate;
    open_window(da2011.pty_path);
    ASSERT_TRUE(wait_for_card(QStringLiteral("usb")));
    ASSERT_TRUE(gate.hold(da2011.pty_path));
    QTest::mouseClick(card_of(QStringLiteral("usb"))->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return gate.asked(); }, watchdog_ms));

    silent_board board;
    ASSERT_FALSE(board.path.isEmpty());
    link()->device_manager()->transport().serial_driver().add_listed_port_for_tests(board.path);
    link()->communication_app_device_list_request_slot();
    (void)QTest::qWaitFor([&]() { return board.questions() > 0; }, settle_ms);
    EXPECT_EQ(board.questions(), 0);

    ASSERT_TRUE(gate.release());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    EXPECT_EQ(results_when_final(), QList<uchar>({30, 100, 101}));
    EXPECT_EQ(board.questions(), 0);

    device_connect_dialog *dialog = bar()->connect_dialog_window();
    bar()->findChild<QToolButton *>(QStringLiteral("config_tool_Button"))->click();
    auto *connect_button = dialog->findChild<QPushButton *>(QStringLiteral("USB_Connect_Button"));
    ASSERT_EQ(connect_button->text(), "Disconnect");
    QTest::mouseClick(connect_button, Qt::LeftButton);
    ASSERT_TRUE(back_on_instrument_page());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return board.questions() > 0; }, discovery_wait_ms));
}

} // namespace
