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
#include "link/ethernet_driver.h"
#include "model/device_state_store.h"
#include "tests/sim/sim_test_peer.h"
#include "toolkit/circle_procees_bar.h"
#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <QUdpSocket>

#include <memory>
#include <ostream>

namespace {

constexpr int discovery_wait_ms = 20000;
constexpr int connect_wait_ms = 20000;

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

    static void point_ethernet_at(quint16 discovery_port, quint16 link_port)
    {
        ethernet_driver::endpoints targets;
        targets.discovery_address = QHostAddress::LocalHost;
        targets.discovery_port = discovery_port;
        targets.link_port = link_port;
        ethernet_driver::set_endpoints_for_tests(targets);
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

    QMessageBox *fail_box() const { return bar()->connect_dialog_window()->findChild<QMessageBox *>(); }

    bool back_on_instrument_page()
    {
        return QTest::qWaitFor(
            [&]() {
                return pages->currentIndex() == main_window::instrument_page && upper->count() + lower->count() == 0 &&
                       link()->current_link_state() == communication_app::link_idle_poll;
            },
            connect_wait_ms);
    }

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
    EXPECT_EQ(results, QList<uchar>({30, 100, 101}));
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

TEST_P(connect_flow_link, link_pulled_by_the_instrument_ends_disconnected)
{
    instrument_type_widget *card = connect_card();
    ASSERT_EQ(pages->currentIndex(), main_window::tool_window_page);
    if (QLatin1String(GetParam().kind) == "usb")
        ASSERT_TRUE(da2011.control(QStringLiteral("close")));
    else
        ASSERT_TRUE(va2041.control(QStringLiteral("close")));

    EXPECT_TRUE(back_on_instrument_page());
    EXPECT_FALSE(bar()->findChild<QWidget *>(QStringLiteral("new_function_tool_bar"))->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return card_idle(card); }, watchdog_ms));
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
    QUdpSocket discovery_sink;
    discovery_sink.bind(QHostAddress(QHostAddress::LocalHost), 0);
    point_ethernet_at(discovery_sink.localPort(), peer->tcp_port);
    open_window(peer->pty_path);
    ASSERT_TRUE(wait_for_card(QStringLiteral("usb")));

    // The instrument falls silent between the listing and the click. (Ending
    // the peer would free its pseudo-terminal's number, which another
    // process on this machine may take at once and answer on.)
    ASSERT_TRUE(peer->control(QStringLiteral("stall 600000")));
    instrument_type_widget *card = card_of(QStringLiteral("usb"));
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&]() { return fail_box()->isVisible(); }, connect_wait_ms));
    EXPECT_EQ(fail_box()->windowTitle(), "Connection failed!");
    EXPECT_EQ(results.last(), 101);
    EXPECT_EQ(pages->currentIndex(), main_window::instrument_page);
    EXPECT_TRUE(card_idle(card));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return ring_value(card) == 0; }, watchdog_ms));
    EXPECT_EQ(store.get_device_string(0), "No Instrument");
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
    QUdpSocket discovery_sink;
    discovery_sink.bind(QHostAddress(QHostAddress::LocalHost), 0);
    point_ethernet_at(discovery_sink.localPort(), instrument.server.serverPort());
    open_window(QString());

    device_connect_dialog *dialog = bar()->connect_dialog_window();
    bar()->findChild<QToolButton *>(QStringLiteral("config_tool_Button"))->click();
    QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("Ethernet_radioButton")), Qt::LeftButton);
    dialog->findChild<QLineEdit *>(QStringLiteral("Ethernet_Address_lineEdit"))->setText(QStringLiteral("127.0.0.1"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Ethernet_Connect_Button")), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&]() { return fail_box()->isVisible(); }, connect_wait_ms));
    EXPECT_EQ(instrument.connections, 1);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return instrument.closed == 1; }, connect_wait_ms));
    EXPECT_TRUE(back_on_instrument_page());
    EXPECT_EQ(results, QList<uchar>({30, 100, 101}));
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("Ethernet_Connect_Button"))->text(), "Connect");
    EXPECT_EQ(store.get_device_string(0), "No Instrument");
    EXPECT_FALSE(bar()->findChild<QWidget *>(QStringLiteral("new_function_tool_bar"))->isVisible());
}

} // namespace
