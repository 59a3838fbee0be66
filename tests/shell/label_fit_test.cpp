// Every text of the shell's forms fits its widget at the sizes the forms give,
// in the fonts the program puts in place of the forms' Windows families. The
// forms are walked as a user meets them, before and after a connect to the
// simulated instrument; a new form joins by adding its tree to `form_trees`.

#include "shell/about_window.h"
#include "shell/device_connect_dialog.h"
#include "shell/device_information_app.h"
#include "shell/input_dialog.h"
#include "shell/display_application_manager.h"
#include "shell/instrument_type_widget.h"
#include "shell/lock_in_menu_bar_manager.h"
#include "shell/main_windos_widget_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"
#include "shell/update_upgrade_window.h"
#include "tools/fft/frequency_spectrum_app.h"
#include "tools/oscilloscope/measure_menu.h"
#include "tools/oscilloscope/oscilloscope_display_app.h"
#include "tools/plotter/plotter_display_app.h"
#include "tools/spectrum/spectrum_app.h"
#include "tools/sweeper/sweeper_display_app.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "tests/common/hang_watchdog.h"
#include "tests/common/port_question_gate.h"
#include "tests/common/sim_tool_window.h"
#include "tests/common/text_fit_walker.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"
#include "toolkit/circle_procees_bar.h"
#include "tools/modulation/modem_display_app.h"
#include "tools/status_bar/api_log.h"
#include "tools/status_bar/monitor_display_app.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

constexpr int discovery_wait_ms = watchdog_ms;
constexpr int connect_wait_ms = watchdog_ms;
constexpr int settle_wait_ms = watchdog_ms;

// The check every form goes through: no text wider than the room its widget gives it.
void expect_texts_fit(QWidget *tree)
{
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree->window(), settle_wait_ms));
    EXPECT_FALSE(shown_texts(tree).isEmpty());
    const QString clipped = clipped_texts(tree);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.toStdString();
}

// The percentage sits inside the ring: the chord of the free disc at the
// text's top and bottom edges must hold the text.
void expect_percent_inside_ring(const circle_procees_bar *ring)
{
    const QFontMetrics metrics(ring->text_font());
    const double radius = ring->inner_diameter() / 2;
    const double half_height = metrics.height() / 2.0;
    ASSERT_GT(radius, half_height);
    const double chord = 2 * std::sqrt(radius * radius - half_height * half_height);
    EXPECT_LE(metrics.horizontalAdvance(ring->percent_text()), chord)
        << ring->percent_text().toStdString() << " in " << QFontInfo(ring->text_font()).family().toStdString();
}

class label_fit : public ::testing::Test
{
public:
    // Public for the form list, whose entries open their forms on the fixture.
    void SetUp() override
    {
        ASSERT_TRUE(peer.start(QStringLiteral("DA2011")));
        point_ethernet_at(peer.udp_port, peer.tcp_port);
        window = std::make_unique<main_window>();
        link_serial_port();
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&]() { return window->page_manager()->cards().size() == 2; }, discovery_wait_ms));
    }

    void link_serial_port();
    lock_in_menu_bar_manager *bar() const { return window->menu_bar(); }
    QToolButton *bar_button(const char *name) const
    {
        return bar()->findChild<QToolButton *>(QString::fromLatin1(name));
    }

    device_connect_dialog *open_connect_dialog(const char *page)
    {
        device_connect_dialog *dialog = bar()->connect_dialog_window();
        bar_button("config_tool_Button")->click();
        QTest::mouseClick(dialog->findChild<QRadioButton *>(QString::fromLatin1(page)), Qt::LeftButton);
        return dialog;
    }

    about_window *open_about()
    {
        // A closed one waits for its deferred deletion; it must not be found instead.
        qDeleteAll(window->findChildren<about_window *>());
        bar_button("help_tool_button")->menu()->actions().at(2)->trigger();
        return window->findChild<about_window *>();
    }

    api_log *open_api_log()
    {
        window->initializations()->status_bar()->findChild<QPushButton *>(QStringLiteral("apl_log_button"))->click();
        return window->findChild<api_log *>();
    }

    QWidget *connect_and_open_every_tool()
    {
        bar()->connect_dialog_window()->close();
        instrument_type_widget *card = window->page_manager()->cards().at(0);
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("instrument_connect_button")), Qt::LeftButton);
        auto *tools = bar()->findChild<QWidget *>(QStringLiteral("new_function_tool_bar"));
        if (!QTest::qWaitFor([&]() { return tools->isVisible(); }, connect_wait_ms))
            return nullptr;
        for (QToolButton *button : tools->findChildren<QToolButton *>()) {
            if (button->isVisible()) {
                button->click();
                ++tools_opened;
            }
        }
        if (!tool_window_area_slid_in(*window, connect_wait_ms))
            return nullptr;
        return window.get();
    }

    QWidget *open_modulation_window()
    {
        bar_button("modem_tool_button")->click();
        return window->findChild<modem_display_app *>();
    }

    // The oscilloscope in front, on one page of its side panel ("&Configure"
    // 0, "&Measure" 1, "&Save" 2).
    QWidget *open_oscilloscope_page(const char *page_button)
    {
        auto *scope = window->findChild<oscilloscope_display_app *>();
        for (QTabWidget *pane : window->findChildren<QTabWidget *>()) {
            if (pane->indexOf(scope) >= 0)
                pane->setCurrentWidget(scope);
        }
        scope->findChild<QPushButton *>(QString::fromLatin1(page_button))->click();
        return scope;
    }

    // A tool window in front, on one page of its side menu (the plotter's
    // "&Configure" or "&Save", the sweeper's "&Configure", "&Advanced",
    // "&History" or "&Save").
    template <typename app_type>
    QWidget *open_side_menu_page(const char *page_button)
    {
        auto *tool = window->findChild<app_type *>();
        for (QTabWidget *pane : window->findChildren<QTabWidget *>()) {
            if (pane->indexOf(tool) >= 0)
                pane->setCurrentWidget(tool);
        }
        tool->template findChild<QPushButton *>(QString::fromLatin1(page_button))->click();
        // The page buttons take their new widths when the layout runs.
        QCoreApplication::processEvents();
        return tool;
    }

    QWidget *open_plotter_page(const char *page_button)
    {
        return open_side_menu_page<plotter_display_app>(page_button);
    }

    QWidget *open_measurement_picker()
    {
        open_oscilloscope_page("tool_bar_measure_tab_button");
        window->findChild<oscilloscope_display_app *>()->findChild<QPushButton *>(QStringLiteral("new_button"))->click();
        return window->findChild<measure_menu *>();
    }

    QWidget *open_device_window()
    {
        bar_button("device_tool_button")->click();
        return window->findChild<device_information_app *>();
    }

    QWidget *open_name_dialog()
    {
        window->findChild<device_information_app *>()->findChild<QPushButton *>(QStringLiteral("save_button"))->click();
        return window->findChild<input_dialog *>();
    }

    QWidget *open_firmware_dialog()
    {
        bar_button("help_tool_button")->menu()->actions().at(1)->trigger();
        return bar()->update_upgrade_dialog();
    }

    // The lock-in window in front, on one of its views; a rebuild folds the
    // Sample section, which is unfolded again to be measured.
    QWidget *open_lock_in_view(const char *view_button)
    {
        QWidget *lock_in = focus_tool("lock_in_tool_button", display_application_manager::lock_in_slot);
        lock_in->findChild<QPushButton *>(QString::fromLatin1(view_button))->click();
        auto *sample = lock_in->findChild<QLabel *>(QStringLiteral("sample_titile_all_list_page_label"));
        if (sample->isHidden())
            lock_in->findChild<QToolButton *>(QStringLiteral("sample_zoom_all_list_page_button"))->click();
        return lock_in;
    }

    // The All view with every oscillator shown switched to an external
    // reference. Until the instrument reports the new mode, a report sent
    // before the click may show the old one; the layouts grow one level per
    // event.
    QWidget *open_all_view_on_external_reference()
    {
        QWidget *lock_in = open_lock_in_view("lock_in_channel_all_option_button");
        QList<QPushButton *> shown;
        for (QPushButton *ext : lock_in->findChildren<QPushButton *>(QStringLiteral("ext_ref_mode_button")))
            if (ext->isVisibleTo(lock_in))
                shown.append(ext);
        for (QPushButton *ext : shown)
            ext->click();
        (void)QTest::qWaitFor(
            [&] {
                return std::all_of(shown.begin(), shown.end(), [](QPushButton *b) { return b->isChecked(); }) &&
                       clipped_texts(lock_in).isEmpty();
            },
            settle_wait_ms);
        return lock_in;
    }

    // Brings a docked tool window's tab to the front, as its menu button does.
    QWidget *focus_tool(const char *button, display_application_manager::window_slot slot)
    {
        bar_button(button)->click();
        return window->initializations()->window_table()[slot];
    }

    sim_test_peer peer;
    std::unique_ptr<main_window> window;
    int tools_opened = 0;
};

using dm = display_application_manager;

void label_fit::link_serial_port()
{
    // The serial port list is read some 200 response-thread passes after the start.
    window->initializations()->link_controller()->device_manager()->transport().serial_driver().add_listed_port_for_tests(
        peer.pty_path);
}

struct form_tree
{
    const char *name;
    std::function<QWidget *(label_fit &)> open;
};

TEST_F(label_fit, every_text_of_the_shell_fits_its_widget)
{
    // In the order a user meets them; each entry leaves the window as the next expects it.
    const form_tree form_trees[] = {
        {"instrument page with a USB and an Ethernet card", [](label_fit &t) -> QWidget * { return t.window.get(); }},
        {"connect dialog, USB page",
         [](label_fit &t) -> QWidget * { return t.open_connect_dialog("USB_RS232_radioButton"); }},
        {"connect dialog, TCP/IP page",
         [](label_fit &t) -> QWidget * { return t.open_connect_dialog("Ethernet_radioButton"); }},
        {"About without an instrument", [](label_fit &t) -> QWidget * { return t.open_about(); }},
        {"menu bar and tool-window area with every tool open",
         [](label_fit &t) -> QWidget * { return t.connect_and_open_every_tool(); }},
        {"lock-in window, all view",
         [](label_fit &t) -> QWidget * { return t.open_lock_in_view("lock_in_channel_all_option_button"); }},
        {"lock-in window, all view, every oscillator on an external reference (the taller strip)",
         [](label_fit &t) -> QWidget * { return t.open_all_view_on_external_reference(); }},
        {"lock-in window, channel view of demodulator 1",
         [](label_fit &t) -> QWidget * { return t.open_lock_in_view("lock_in_channel_1_option_button"); }},
        {"lock-in window, oscillator view",
         [](label_fit &t) -> QWidget * { return t.open_lock_in_view("lock_in_channel_osc_option_button"); }},
        {"lock-in window, signal-input view",
         [](label_fit &t) -> QWidget * { return t.open_lock_in_view("lock_in_channel_signal_in_option_button"); }},
        {"lock-in window, reference-input view",
         [](label_fit &t) -> QWidget * { return t.open_lock_in_view("lock_in_channel_ref_in_option_button"); }},
        {"lock-in window, signal-output view",
         [](label_fit &t) -> QWidget * { return t.open_lock_in_view("lock_in_channel_signal_out_option_button"); }},
        {"PID window", [](label_fit &t) -> QWidget * { return t.focus_tool("pid_tool_button", dm::pid_slot); }},
        {"AUX window, its tab brought to the front, a demodulator source showing the equation",
         [](label_fit &t) -> QWidget * {
             t.bar_button("aux_tool_button")->click();
             auto *aux = t.window->findChild<QWidget *>(QStringLiteral("aux_hs_manager"));
             auto *source = aux ? aux->findChild<QComboBox *>(QStringLiteral("aux_out_source_combobox_1")) : nullptr;
             if (source)
                 source->setCurrentIndex(source->findText(QStringLiteral("Theta-Demod1")));
             return aux;
         }},
        {"modulation window", [](label_fit &t) -> QWidget * { return t.open_modulation_window(); }},
        {"oscilloscope, configure page",
         [](label_fit &t) -> QWidget * { return t.open_oscilloscope_page("tool_bar_trigger_button"); }},
        {"oscilloscope, save page",
         [](label_fit &t) -> QWidget * { return t.open_oscilloscope_page("tool_bar_cursor_button"); }},
        {"plotter, configure page",
         [](label_fit &t) -> QWidget * { return t.open_plotter_page("tool_bar_configure_button"); }},
        {"plotter, save page", [](label_fit &t) -> QWidget * { return t.open_plotter_page("tool_bar_save_button"); }},
        {"FFT, configure page",
         [](label_fit &t) -> QWidget * {
             return t.open_side_menu_page<frequency_spectrum_app>("tool_bar_trigger_button");
         }},
        {"FFT, save page",
         [](label_fit &t) -> QWidget * { return t.open_side_menu_page<frequency_spectrum_app>("tool_bar_save_button"); }},
        {"spectrum, configure page",
         [](label_fit &t) -> QWidget * { return t.open_side_menu_page<spectrum_app>("tool_bar_trigger_button"); }},
        {"spectrum, save page",
         [](label_fit &t) -> QWidget * { return t.open_side_menu_page<spectrum_app>("tool_bar_save_button"); }},
        {"sweeper, configure page",
         [](label_fit &t) -> QWidget * {
             return t.open_side_menu_page<sweeper_display_app>("sweeper_configure_tool_button");
         }},
        {"sweeper, advanced page",
         [](label_fit &t) -> QWidget * {
             return t.open_side_menu_page<sweeper_display_app>("sweeper_advanced_tool_button");
         }},
        {"sweeper, history page",
         [](label_fit &t) -> QWidget * {
             return t.open_side_menu_page<sweeper_display_app>("sweeper_history_tool_button");
         }},
        {"sweeper, save page",
         [](label_fit &t) -> QWidget * { return t.open_side_menu_page<sweeper_display_app>("sweeper_save_tool_button"); }},
        {"connect dialog while connected",
         [](label_fit &t) -> QWidget * { return t.open_connect_dialog("USB_RS232_radioButton"); }},
        {"About with the instrument", [](label_fit &t) -> QWidget * { return t.open_about(); }},
        {"device window", [](label_fit &t) -> QWidget * { return t.open_device_window(); }},
        {"preset name dialog", [](label_fit &t) -> QWidget * { return t.open_name_dialog(); }},
        {"Update Firmware dialog", [](label_fit &t) -> QWidget * { return t.open_firmware_dialog(); }},
        {"API command log", [](label_fit &t) -> QWidget * { return t.open_api_log(); }},
        // Application-modal: it comes last.
        {"New Measurement picker", [](label_fit &t) -> QWidget * { return t.open_measurement_picker(); }},
    };
    for (const form_tree &tree : form_trees) {
        SCOPED_TRACE(tree.name);
        expect_texts_fit(tree.open(*this));
    }

    // Every tool window was docked, so every tab title was measured.
    EXPECT_GE(tools_opened, 10);
    EXPECT_EQ(window->findChild<QTabWidget *>(QStringLiteral("top_multiple_work_space_tab_widget"))->count() +
                  window->findChild<QTabWidget *>(QStringLiteral("bottom_multiple_work_space_tab_widget"))->count(),
              tools_opened);
    for (const char *holder : {"Connect_Process_Bar_Widget", "Ethernet_Connect_Process_Bar_Widget"}) {
        SCOPED_TRACE(holder);
        auto *ring = bar()->connect_dialog_window()->findChild<QWidget *>(QString::fromLatin1(holder))
                         ->findChild<circle_procees_bar *>();
        ASSERT_NE(ring, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return ring->percent_text() == QLatin1String("100.00%"); }, settle_wait_ms));
        expect_percent_inside_ring(ring);
    }
}

// Connecting, and before a USB connect asking whether another program
// holds the port (held here until the check is done), in the dialog and on
// a card.
TEST(label_fit_connect_dialog, state_texts_fit_while_connecting)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_TRUE(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
    const QString port = QString::fromLocal8Bit(ptsname(master));
    const struct {
        ushort link;
        QString address;
        const char *state;
    } requests[] = {
        {0, port, "Checking that the port is free..."},
        {1, QStringLiteral("127.0.0.1"), "Connecting..."},
    };
    for (const auto &request : requests) {
        SCOPED_TRACE(request.state);
        device_connect_dialog dialog(nullptr);
        // Its end lets the question go before the dialog's end waits for it.
        port_question_gate gate;
        ASSERT_TRUE(request.link != 0 || gate.hold(port));
        dialog.show();
        dialog.connect_request(request.link, request.address);
        for (const char *label : {"USB_Connect_State", "Ethernet_Connect_State"})
            ASSERT_EQ(dialog.findChild<QLabel *>(QString::fromLatin1(label))->text().toStdString(), request.state);
        expect_texts_fit(&dialog);
        // A card of the connect says the same.
        instrument_type_widget card;
        card.set_connect_state_text(QString::fromLatin1(request.state));
        card.show();
        expect_texts_fit(&card);
    }
    ::close(master);
}

} // namespace

// Blanks after a left-aligned text take no room; elsewhere they push the text.
TEST(label_fit_walker, trailing_blanks_count_only_where_they_move_the_text)
{
    QWidget root;
    root.setObjectName(QStringLiteral("root"));
    const struct {
        const char *name;
        const char *text;
        Qt::Alignment alignment;
        bool fits;
    } cases[] = {
        {"left", "+            ", Qt::AlignLeft | Qt::AlignVCenter, true},
        {"right", "+            ", Qt::AlignRight | Qt::AlignVCenter, false},
        {"centred", "+            ", Qt::AlignCenter, false},
        {"word", "Sensitivity   ", Qt::AlignLeft | Qt::AlignVCenter, false},
    };
    for (const auto &c : cases) {
        auto *label = new QLabel(QString::fromLatin1(c.text), &root);
        label->setObjectName(QString::fromLatin1(c.name));
        label->setAlignment(c.alignment);
        label->setFixedWidth(16);
        // One below the other: a label over another would hide its text.
        label->move(0, 30 * int(&c - cases));
    }
    root.show();
    const QVector<shown_text> texts = shown_texts(&root);
    ASSERT_EQ(texts.size(), int(std::size(cases)));
    for (const auto &c : cases) {
        const auto found = std::find_if(texts.cbegin(), texts.cend(), [&c](const shown_text &t) {
            return t.where == QStringLiteral("root/") + QLatin1String(c.name);
        });
        ASSERT_NE(found, texts.cend()) << c.name;
        EXPECT_EQ(found->fits(), c.fits) << found->describe().toStdString();
    }
}
