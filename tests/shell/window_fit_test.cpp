// Every tool window, docked in a main window of a common desktop size and of
// a common laptop size, shows every text whole: captions, buttons, tabs, the
// current text and every item of each combo box, the values of line edits
// and of the numeric and measurement tiles, each inside the window and not
// cut by the panel that holds it. Both model families, and the instrument
// with two inputs and outputs, are walked with the simulated instrument.
//
// With LOCKIN_FIT_SHOTS naming a folder, each walked state is also saved
// there as a PNG, to see what was measured.

#include "shell/display_application_manager.h"
#include "shell/lock_in_menu_bar_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"
#include "tests/common/sim_tool_window.h"
#include "tests/common/text_fit_walker.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/lock_in_numeric_monitor_tools.h"
#include "toolkit/measure_unit_t.h"
#include "toolkit/numeric_unit_t.h"
#include "tools/analyser/spectrum_analyser_window.h"
#include "tools/aux/aux_hs_manager.h"
#include "tools/fft/frequency_spectrum_app.h"
#include "tools/numeric/numeric_display_app.h"
#include "tools/oscilloscope/measure_menu.h"
#include "tools/oscilloscope/osci_menu.h"
#include "tools/oscilloscope/oscilloscope_display_app.h"
#include "tools/pid/pid_hs_manager.h"
#include "tools/plotter/plotter_display_app.h"
#include "tools/spectrum/spectrum_app.h"
#include "tools/status_bar/monitor_display_app.h"
#include "tools/sweeper/sweeper_display_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <ostream>

void PrintTo(const QSize &size, std::ostream *out)
{
    *out << size.width() << " x " << size.height();
}

namespace {

constexpr int connect_wait_ms = 30000;
constexpr int build_wait_ms = 30000;
constexpr int settle_wait_ms = 5000;

using dm = display_application_manager;
using tiles = lock_in_numeric_monitor_tools;

struct window_size
{
    const char *name;
    int width;
    int height;
};

const window_size desktop{"desktop", 1600, 1000};
const window_size laptop{"laptop", 1280, 800};

template <typename window_type>
bool built_or_absent(const QWidget *slot_window)
{
    const auto *window = qobject_cast<const window_type *>(slot_window);
    return !window || window->is_built();
}

class window_fit : public ::testing::TestWithParam<const char *>
{
public:
    // Public for the state list, whose entries act on the fixture.
    void SetUp() override
    {
        // The instrument is found on USB; discovery stays on loopback.
        keep_link_on_loopback();
        ASSERT_TRUE(peer.start(QString::fromLatin1(model())));
        window = shown_main_window_listing(peer);
        resize_window(desktop);
        ASSERT_TRUE(connect_over_usb(*window, connect_wait_ms));
        auto *tools = bar()->findChild<QWidget *>(QStringLiteral("new_function_tool_bar"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tools->isVisible(); }, connect_wait_ms));
        for (QToolButton *button : tools->findChildren<QToolButton *>()) {
            if (button->isVisible())
                button->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return every_window_built(); }, build_wait_ms));
        ASSERT_TRUE(tool_window_area_slid_in(*window, build_wait_ms));
    }

    const char *model() const { return GetParam(); }
    const window_size &size() const { return current_size; }
    void resize_window(const window_size &size)
    {
        current_size = size;
        window->resize(size.width, size.height);
        QCoreApplication::processEvents();
    }
    QToolButton *bar_button(const char *name) const
    {
        return bar()->findChild<QToolButton *>(QString::fromLatin1(name));
    }
    QWidget *tool(dm::window_slot slot) const { return window->initializations()->window_table()[slot]; }

    bool every_window_built() const
    {
        return tool(dm::lock_in_slot)->findChild<QWidget *>(QStringLiteral("signal_in_list")) &&
               built_or_absent<numeric_hs_manager>(tool(dm::numeric_slot)) &&
               built_or_absent<plotter_hs_manager>(tool(dm::plotter_slot)) &&
               built_or_absent<oscilloscope_hs_manager>(tool(dm::oscilloscope_slot)) &&
               built_or_absent<spectrum_analyser_window>(tool(dm::fft_slot)) &&
               built_or_absent<spectrum_analyser_window>(tool(dm::spectrum_slot)) &&
               built_or_absent<pid_hs_manager>(tool(dm::pid_slot)) &&
               built_or_absent<sweep_manager>(tool(dm::sweeper_slot)) &&
               built_or_absent<aux_hs_manager>(tool(dm::aux_slot));
    }

    // Brings a docked tool window's tab to the front, as its menu button does.
    void focus_tool(const char *button)
    {
        bar_button(button)->click();
        QCoreApplication::processEvents();
    }

    // A tool window in front, on one page of its side menu.
    template <typename app_type>
    void show_side_page(const char *page_button)
    {
        auto *app = window->findChild<app_type *>();
        for (QTabWidget *pane : {upper_pane(*window), lower_pane(*window)}) {
            if (pane->indexOf(app) >= 0)
                pane->setCurrentWidget(app);
        }
        app->template findChild<QPushButton *>(QString::fromLatin1(page_button))->click();
        QCoreApplication::processEvents();
    }

    // The lock-in window in front on one of its views, the folded Sample
    // section of the all view unfolded.
    void show_lock_in_view(const char *view_button)
    {
        focus_tool("lock_in_tool_button");
        QWidget *lock_in = tool(dm::lock_in_slot);
        lock_in->findChild<QPushButton *>(QString::fromLatin1(view_button))->click();
        auto *sample = lock_in->findChild<QLabel *>(QStringLiteral("sample_titile_all_list_page_label"));
        if (sample->isHidden())
            lock_in->findChild<QToolButton *>(QStringLiteral("sample_zoom_all_list_page_button"))->click();
        QCoreApplication::processEvents();
    }

    // The widest value each numeric tile can write: every digit the format
    // has, a sign, a prefix; the oscillators near their top frequency.
    void show_widest_numeric_values()
    {
        auto *numeric = window->findChild<numeric_hs_manager *>();
        QVector<double> values;
        for (const int code : numeric->tile_codes()) {
            if (tiles::is_oscillator_code(code))
                values.append(88.888888e6);
            else
                values.append(tiles::is_phase_code(code) ? -179.9999 : -888.888e-3);
        }
        tiles::update_numeric_units(values, QVector<bool>(values.size(), false), numeric->last_unit());
    }

    // A tile of every kind, each showing the widest value of its kind.
    void add_every_measurement()
    {
        auto *menu = window->findChild<osci_menu *>();
        for (int kind = measure_menu::frequency_mode; kind <= measure_menu::min_mode; ++kind)
            menu->add_measure_unit(kind);
        QCoreApplication::processEvents();
    }

    void show_widest_measurements()
    {
        auto *menu = window->findChild<osci_menu *>();
        const struct {
            int kind;
            double value;
            const char *unit;
        } widest[] = {
            {measure_menu::frequency_mode, 888.888e3, "Hz"}, {measure_menu::period_mode, 888.888e-3, "s"},
            {measure_menu::pulse_width_mode, 888.888e-3, "s"}, {measure_menu::mean_mode, -888.888e-3, "V"},
            {measure_menu::rms_mode, 888.888e-3, "Vrms"},    {measure_menu::peak_mode, -888.888e-3, "V"},
            {measure_menu::peak_peak_mode, 888.888e-3, "V"}, {measure_menu::max_mode, -888.888e-3, "V"},
            {measure_menu::min_mode, -888.888e-3, "V"},
        };
        QList<QPair<QVariant, QString>> values;
        for (const int kind : menu->measure_unit_kinds()) {
            for (const auto &w : widest) {
                if (w.kind == kind)
                    values.append({QVariant(w.value), QString::fromLatin1(w.unit)});
            }
        }
        menu->show_measure_values(values);
    }

    void expect_window_fits(const char *state)
    {
        SCOPED_TRACE(state);
        EXPECT_EQ(window->size(), QSize(size().width, size().height));
        const QString clipped = clipped_texts(window.get());
        EXPECT_TRUE(clipped.isEmpty()) << clipped.toStdString();
        // A docked window fits the width of its pane: a pane that scrolls
        // sideways hides the window's far side.
        for (QTabWidget *pane : {upper_pane(*window), lower_pane(*window)}) {
            EXPECT_EQ(pane_area(pane)->horizontalScrollBar()->maximum(), 0)
                << pane->currentWidget()->objectName().toStdString() << " needs "
                << pane->currentWidget()->minimumSizeHint().width() << " px";
        }
        save_shot(state);
    }

    // The first row of numeric tiles shows whole, scale labels included,
    // once the window has laid out the panes it starts with.
    void expect_first_tile_row_whole()
    {
        const numeric_unit_t *first = nullptr;
        for (const numeric_unit_t *unit = window->findChild<numeric_hs_manager *>()->last_unit();
             unit && unit->index != -1; unit = unit->previous)
            first = unit;
        ASSERT_NE(first, nullptr);
        const auto hidden_tile = [first]() -> const numeric_unit_t * {
            for (const numeric_unit_t *unit = first; unit && unit->y == first->y; unit = unit->next.get()) {
                if (!hidden_by(unit->tile).isEmpty())
                    return unit;
            }
            return nullptr;
        };
        if (QTest::qWaitFor([&] { return !hidden_tile(); }, settle_wait_ms))
            return;
        if (const numeric_unit_t *hidden = hidden_tile())
            ADD_FAILURE() << hidden->caption_label->text().toStdString() << " is cut off by "
                          << hidden_by(hidden->tile).toStdString();
    }

    // Every button and light of the status strip stands whole in the window
    // (the walker reads the captions' texts): the strip spans the window's
    // width and keeps them at its right end.
    void expect_status_bar_whole()
    {
        QWidget *strip = window->initializations()->status_bar();
        int controls = 0;
        for (const QWidget *control : strip->findChildren<QWidget *>()) {
            if (!control->isVisibleTo(window.get()) || qobject_cast<const QLabel *>(control) ||
                !control->findChildren<QWidget *>().isEmpty())
                continue;
            ++controls;
            EXPECT_EQ(hidden_by(control).toStdString(), "") << control->objectName().toStdString();
        }
        EXPECT_GT(controls, 0);
    }

    static QScrollArea *pane_area(QWidget *pane)
    {
        QWidget *w = pane;
        while (w && !qobject_cast<QScrollArea *>(w))
            w = w->parentWidget();
        return qobject_cast<QScrollArea *>(w);
    }

    void save_shot(const char *state)
    {
        const QString folder = qEnvironmentVariable("LOCKIN_FIT_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QString name = QStringLiteral("%1_%2_%3").arg(QLatin1String(model()), QLatin1String(size().name),
                                                      QLatin1String(state));
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    lock_in_menu_bar_manager *bar() const { return window->menu_bar(); }

    sim_test_peer peer;
    std::unique_ptr<main_window> window;
    window_size current_size = desktop;
};

TEST_P(window_fit, every_tool_window_shows_its_texts_whole)
{
    struct state
    {
        const char *name;
        std::function<void(window_fit &)> show;
    };
    const state states[] = {
        {"lock-in all view", [](window_fit &t) { t.show_lock_in_view("lock_in_channel_all_option_button"); }},
        {"lock-in channel 1", [](window_fit &t) { t.show_lock_in_view("lock_in_channel_1_option_button"); }},
        {"lock-in oscillators", [](window_fit &t) { t.show_lock_in_view("lock_in_channel_osc_option_button"); }},
        {"lock-in signal inputs",
         [](window_fit &t) { t.show_lock_in_view("lock_in_channel_signal_in_option_button"); }},
        {"lock-in reference inputs",
         [](window_fit &t) { t.show_lock_in_view("lock_in_channel_ref_in_option_button"); }},
        {"lock-in signal outputs",
         [](window_fit &t) { t.show_lock_in_view("lock_in_channel_signal_out_option_button"); }},
        {"numeric, widest values",
         [](window_fit &t) {
             t.focus_tool("numeric_tool_button");
             t.show_widest_numeric_values();
         }},
        {"plotter configure",
         [](window_fit &t) { t.show_side_page<plotter_display_app>("tool_bar_configure_button"); }},
        {"plotter save", [](window_fit &t) { t.show_side_page<plotter_display_app>("tool_bar_save_button"); }},
        {"scope configure",
         [](window_fit &t) { t.show_side_page<oscilloscope_display_app>("tool_bar_trigger_button"); }},
        {"scope measure, widest values",
         [](window_fit &t) {
             t.show_side_page<oscilloscope_display_app>("tool_bar_measure_tab_button");
             t.add_every_measurement();
             t.show_widest_measurements();
         }},
        {"scope save", [](window_fit &t) { t.show_side_page<oscilloscope_display_app>("tool_bar_cursor_button"); }},
        {"FFT configure",
         [](window_fit &t) { t.show_side_page<frequency_spectrum_app>("tool_bar_trigger_button"); }},
        {"FFT save", [](window_fit &t) { t.show_side_page<frequency_spectrum_app>("tool_bar_save_button"); }},
        {"spectrum configure", [](window_fit &t) { t.show_side_page<spectrum_app>("tool_bar_trigger_button"); }},
        {"spectrum save", [](window_fit &t) { t.show_side_page<spectrum_app>("tool_bar_save_button"); }},
        {"PID", [](window_fit &t) { t.focus_tool("pid_tool_button"); }},
        {"sweeper configure",
         [](window_fit &t) { t.show_side_page<sweeper_display_app>("sweeper_configure_tool_button"); }},
        {"sweeper advanced",
         [](window_fit &t) { t.show_side_page<sweeper_display_app>("sweeper_advanced_tool_button"); }},
        {"sweeper history",
         [](window_fit &t) { t.show_side_page<sweeper_display_app>("sweeper_history_tool_button"); }},
        {"sweeper save", [](window_fit &t) { t.show_side_page<sweeper_display_app>("sweeper_save_tool_button"); }},
        {"AUX", [](window_fit &t) { t.focus_tool("aux_tool_button"); }},
        {"modulation", [](window_fit &t) { t.focus_tool("modem_tool_button"); }},
        {"device", [](window_fit &t) { t.focus_tool("device_tool_button"); }},
    };
    // One window, first at the desktop size and then made smaller.
    for (const window_size &size : {desktop, laptop}) {
        SCOPED_TRACE(size.name);
        resize_window(size);
        // The numeric tiles first, before any window moves the splitter.
        focus_tool("numeric_tool_button");
        expect_first_tile_row_whole();
        expect_status_bar_whole();
        for (const state &s : states) {
            s.show(*this);
            expect_window_fits(s.name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(models, window_fit, ::testing::Values("DA2011", "VA2041", "ZI2012"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
