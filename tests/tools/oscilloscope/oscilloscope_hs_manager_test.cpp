// The oscilloscope window on a two-input description (ZI2012), docked in a
// tab: the tick's capture, trigger and time axis, measurements, units, the
// rebuild, snapshots and settings pages. The parameter store is the process-wide one;
// each test sets the oscilloscope values it relies on.

#include "tools/oscilloscope/oscilloscope_hs_manager.h"
#include "tests/common/serve_save_requests.h"
#include "tests/common/edited_instrument.h"
#include "tests/tools/analyser/late_report_caption.h"
#include "tests/tools/analyser/paced_captures.h"
#include "tests/tools/analyser/placed_stream.h"
#include "tests/tools/oscilloscope/oscilloscope_test_support.h"
#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/oscilloscope/measure_menu.h"
#include "tools/oscilloscope/osci_menu.h"

#include "link/app_save_signal_info_t.h"
#include "link/data_save_load_file_app.h"
#include "model/device_state_store.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"
#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/read_back_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

namespace {

constexpr int capture_length = 64; // L: the window shows 32 samples
constexpr int divider_500_khz = 8;
constexpr double dt_500_khz = 2e-6;
constexpr double period_samples = 32;

class oscilloscope_window_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(two_inputs.parsed_ok);
        set_scope(cfg_scope_source, 0);
        set_scope(cfg_scope_rate_divider, divider_500_khz);
        set_scope(cfg_scope_length, capture_length);
        set_scope(cfg_scope_trigger_edge, 0);
        set_scope(cfg_scope_cursor_type, 0);
        set_scope(cfg_scope_cursor_line, 0);
        double level = 0;
        store.set_oscilloscope_parameter(&level, cfg_scope_trigger_level, 0);
        for (int channel = 0; channel < 2; ++channel)
            set_input_setting(channel, 0);

        owner = new QWidget(&main);
        window = new oscilloscope_hs_manager(owner);
        window->interface_rebuild_slot(QString());
        ASSERT_TRUE(window->is_built());
        tabs.addTab(window, QStringLiteral("Scope"));
        tabs.resize(1345, 335);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }

    void set_scope(int code, int32_t value) { store.set_oscilloscope_parameter(&value, code, 0); }
    void set_input_setting(int channel, int32_t setting)
    {
        store.set_lock_in_parameter(&setting, cfg_lock_in_input_source, 0, channel);
    }
    void tick()
    {
        window->display_refresh_tick();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Samples, then the instrument's report after them (a configuration
    // block the store counts), then a tick: a capture they complete is drawn.
    void feed(const QVector<scope_measure_info_t> &samples)
    {
        window->sample_data_append(samples);
        device_state_store().count_config_block();
        tick();
    }
    // The panel shows what the store holds once it was reported six times,
    // a tick each, and the chart waits for that until the tick after.
    void panel_follows_store()
    {
        // What the store holds came in blocks the instrument wrote after any
        // command sent: the one on its way as a command went, and one more.
        device_state_store().count_config_block();
        device_state_store().count_config_block();
        for (int report = 0; report <= read_back_filter::reports_to_apply; ++report)
            tick();
    }
    // The stream's next report, and the ticks in which the panel follows it.
    void panel_follows(placed_stream &stream)
    {
        stream.report();
        for (int report = 0; report <= read_back_filter::reports_to_apply; ++report)
            tick();
    }
    // Samples of the stream, then a tick.
    void feed(placed_stream &stream, const QVector<scope_measure_info_t> &samples)
    {
        window->sample_data_append(stream.batch(samples));
        tick();
    }
    const QLabel *caption() const { return window->findChild<QLabel *>(QStringLiteral("chart_gathering_label")); }
    osci_menu *menu() const { return window->ui_manager()->menu(); }
    template <typename widget_type>
    widget_type *panel_child(const char *name) const
    {
        return menu()->findChild<widget_type *>(QString::fromLatin1(name));
    }
    QCPGraph *graph() const { return window->chart_interaction().graph(); }
    QMap<double, double> drawn() const { return lock_in_chart_tools::graph_data_map(graph()); }
    QString value_unit() const { return qobject_cast<lock_in_axis *>(graph()->valueAxis())->unit(); }
    // The value label of each tile, oldest first.
    QStringList tile_values() const
    {
        QList<QWidget *> tiles;
        for (QWidget *widget : panel_child<QWidget>("measure_widget")->findChildren<QWidget *>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            if (widget->objectName() != QLatin1String("new_button"))
                tiles << widget;
        }
        std::sort(tiles.begin(), tiles.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        QStringList values;
        for (QWidget *tile : tiles)
            values << tile->findChild<QLabel *>()->text();
        return values;
    }
    QString save_path() const { return panel_child<QTextEdit>("save_path_text_tab")->toPlainText(); }
    using request_type = save_sample_t<scope_measure_info_t>;
    // The window's recording requests, as they are emitted.
    const QVector<request_type> &collect_requests()
    {
        QObject::connect(window, &oscilloscope_hs_manager::to_app_save_sample_data_signal,
                         [this](const request_type &request) { sent_requests.append(request); });
        return sent_requests;
    }
    static QStringList snapshot_files()
    {
        return QDir::current().entryList({"data_oscilloscope_*.csv"}, QDir::Files, QDir::Name);
    }

    edited_instrument two_inputs{"zi2012_capability.json"};
    device_state_store store;
    QWidget main;
    QWidget *owner = nullptr;
    QTabWidget tabs;
    oscilloscope_hs_manager *window = nullptr;
    QVector<request_type> sent_requests;
};

TEST_F(oscilloscope_window_test, an_undocked_window_draws_nothing_and_drops_what_it_received)
{
    QSignalSpy draws(window, &oscilloscope_hs_manager::chart_data_display_flush_signal_send);
    window->setParent(nullptr);
    feed(sine_samples(capture_length, period_samples));
    EXPECT_TRUE(draws.isEmpty());

    tabs.addTab(window, QStringLiteral("Scope"));
    tick();
    ASSERT_EQ(draws.size(), 1);
    EXPECT_TRUE(draws.first().first().value<QSharedPointer<QVector<qreal>>>()->isEmpty());
    EXPECT_EQ(graph()->dataCount(), 0); // no capture yet: the chart waits for one
}

// At a low rate a tick brings part of a capture: the ticks gather it, the
// chart saying how far, and the whole capture is drawn.
TEST_F(oscilloscope_window_test, a_capture_of_L_samples_gathered_across_ticks_is_drawn_with_its_crossing_at_time_0)
{
    panel_follows_store();
    const QVector<scope_measure_info_t> samples = sine_samples(capture_length + 10, period_samples);
    const QLabel *caption = window->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    ASSERT_NE(caption, nullptr);
    for (int gathered : {20, 40}) {
        feed(samples.mid(gathered - 20, 20));
        EXPECT_TRUE(drawn().isEmpty());
        EXPECT_TRUE(caption->isVisible());
        // In the Length box's points, half the samples.
        EXPECT_EQ(caption->text().toStdString(), "Gathering: " + std::to_string(gathered / 2) + " of 32 points");
    }
    feed(samples.mid(40));
    EXPECT_FALSE(caption->isVisible());
    const QMap<double, double> points = drawn();
    ASSERT_EQ(points.size(), capture_length / 2);
    EXPECT_DOUBLE_EQ(points.firstKey(), -16 * dt_500_khz);
    const auto at_0 = points.find(0.0);
    ASSERT_NE(at_0, points.end());
    EXPECT_GE(at_0.value(), 0.0);
    EXPECT_LT(std::prev(at_0).value(), 0.0);
    // The shown samples are the capture's, from a quarter capture before the trigger (sample 31).
    EXPECT_EQ(points.value(0.0), samples[31].first);
}

// A capture of another length, rate or source starts again, and what the
// chart showed goes at once: its time axis belongs to the old capture. The
// caption says what the panel shows until it follows the instrument.
TEST_F(oscilloscope_window_test, a_new_length_or_rate_clears_the_capture_and_its_time_axis_at_once)
{
    panel_follows_store();
    const QLabel *caption = window->findChild<QLabel *>(QStringLiteral("chart_gathering_label"));
    const struct {
        const char *name;
        int code;
        int32_t value;
        const char *text_before_the_panel_follows;
        double first_key_s; // of the span the next capture takes
        const char *text;
    } changes[] = {
        {"length 128", cfg_scope_length, 128, "Gathering: 0 of 32 points", -32 * dt_500_khz,
         "Gathering: 0 of 64 points"},
        {"250 kHz", cfg_scope_rate_divider, 16, "Gathering: 0 of 64 points", -32 * 2 * dt_500_khz,
         "Gathering: 0 of 64 points"},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        feed(sine_samples(512, period_samples));
        ASSERT_GT(graph()->dataCount(), 1);
        set_scope(c.code, c.value);
        feed(sine_samples(512, period_samples));
        EXPECT_EQ(graph()->dataCount(), 0);
        EXPECT_EQ(caption->text().toStdString(), c.text_before_the_panel_follows);
        panel_follows_store();
        EXPECT_EQ(graph()->dataCount(), 0);
        EXPECT_NEAR(graph()->keyAxis()->range().lower, c.first_key_s, 1e-12);
        EXPECT_NEAR(graph()->keyAxis()->range().upper, -c.first_key_s + c.first_key_s / 32, 1e-12);
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->text().toStdString(), c.text);
    }
    // A stopped chart gathers nothing and says nothing.
    panel_child<QPushButton>("chart_wave_run_stop_button")->click();
    feed(sine_samples(100, period_samples));
    EXPECT_FALSE(caption->isVisible());
}

// A window opened again shows nothing of before: neither the capture it
// showed when it was closed nor one taken while the instrument still runs
// other settings than the boxes show (the commands of its page on their
// way). Only the caption, in the Length box's points, until a capture at
// the shown settings is drawn.
TEST_F(oscilloscope_window_test, an_opened_window_shows_only_the_caption_until_a_capture_at_the_shown_settings)
{
    panel_follows_store(); // 500 kHz, 32 points
    feed(sine_samples(capture_length, period_samples));
    ASSERT_EQ(graph()->dataCount(), capture_length / 2);
    const auto closed_and_opened_again = [this] {
        window->setParent(nullptr);
        tick();
        tabs.addTab(window, QStringLiteral("Scope"));
    };

    closed_and_opened_again();
    tick();
    EXPECT_EQ(graph()->dataCount(), 0);
    EXPECT_TRUE(caption()->isVisible());
    EXPECT_EQ(caption()->text().toStdString(), "Gathering: 0 of 32 points");

    // Meanwhile the instrument ran 7.8125 kHz and 4096 points.
    window->setParent(nullptr);
    tick();
    set_scope(cfg_scope_rate_divider, 512);
    set_scope(cfg_scope_length, 8192);
    tabs.addTab(window, QStringLiteral("Scope"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        feed(sine_samples(8192, period_samples));
        EXPECT_EQ(graph()->dataCount(), 0);
        EXPECT_TRUE(caption()->isVisible());
        EXPECT_EQ(caption()->text().toStdString(), "Gathering: 0 of 32 points");
    }
    set_scope(cfg_scope_rate_divider, divider_500_khz); // it has taken them
    set_scope(cfg_scope_length, capture_length);
    tick(); // the window takes the report: the samples to come were sent after it
    feed(sine_samples(capture_length, period_samples));
    const QMap<double, double> points = drawn();
    ASSERT_EQ(points.size(), capture_length / 2);
    EXPECT_DOUBLE_EQ(points.firstKey(), -16 * dt_500_khz);
    EXPECT_FALSE(caption()->isVisible());
}

// The "30.52 Hz" row runs at 4 MHz / 131062, 30.5199 Hz: the time axis, the
// saved rows and the frequency take that rate, not 31 Hz.
TEST_F(oscilloscope_window_test, time_axis_saved_rows_and_frequency_take_the_rate_that_runs_unrounded)
{
    set_scope(cfg_scope_rate_divider, 131062);
    panel_follows_store();
    EXPECT_EQ(panel_child<QComboBox>("sample_rate_value_tab_combobox")->currentText(), "30.52 Hz");
    const double dt = 131062 / 4e6;
    menu()->add_measure_unit(measure_menu::frequency_mode);
    feed(sine_samples(capture_length, period_samples));
    const QList<double> keys = drawn().keys();
    ASSERT_EQ(keys.size(), capture_length / 2);
    EXPECT_DOUBLE_EQ(keys.first(), -16 * dt);
    EXPECT_DOUBLE_EQ(keys.last() - keys.first(), 31 * dt);
    const std::optional<double> frequency = lock_in_component_tools::parse_value_with_unit(tile_values().first());
    ASSERT_TRUE(frequency) << tile_values().first().toStdString();
    EXPECT_NEAR(*frequency, 1 / (period_samples * dt), 1e-6) << tile_values().first().toStdString();

    const QVector<request_type> &requests = collect_requests();
    panel_child<QPushButton>("save_file_button_tab")->click();
    tick();
    ASSERT_EQ(requests.size(), 2);
    ASSERT_EQ(requests[0].samples.size(), capture_length / 2);
    EXPECT_DOUBLE_EQ(requests[0].samples[1].first - requests[0].samples[0].first, dt);
    serve_save_requests(requests);
}

TEST_F(oscilloscope_window_test, the_falling_edge_and_the_level_move_the_trigger)
{
    panel_follows_store();
    menu()->set_trigger_edge(1);
    menu()->set_trigger_level(0.25);
    feed(sine_samples(capture_length, period_samples));
    const QMap<double, double> points = drawn();
    const auto at_0 = points.find(0.0);
    ASSERT_NE(at_0, points.end());
    EXPECT_LE(at_0.value(), 0.25);
    EXPECT_GT(std::prev(at_0).value(), 0.25);
}

// The inputs carry at most 10 V (the AUX inputs; the signal input ranges go
// to 3 V): a typed level beyond is clamped, not shown with 300 digits, and a
// level in another unit is refused.
TEST_F(oscilloscope_window_test, a_typed_trigger_level_is_clamped_to_what_the_inputs_carry)
{
    auto *level = panel_child<QLineEdit>("trigger_level_value_tab_edit");
    const struct {
        const char *typed;
        double stored;
    } cases[] = {{"1e308", 10}, {"-1e308", -10}, {"250 mV", 0.25}, {"5 Hz", 0.25}};
    for (const auto &c : cases) {
        level->setText(QString::fromLatin1(c.typed));
        level->setModified(true);
        emit level->editingFinished();
        EXPECT_EQ(window->ui_manager()->trigger_level(), c.stored) << c.typed;
        EXPECT_LE(level->text().size(), 12) << level->text().toStdString();
    }
}

// A stopped window keeps its waveform while the panel shows the setting it
// was taken at; once the panel follows another, the waveform goes rather
// than stand under boxes that say otherwise, and the tiles keep their values.
TEST_F(oscilloscope_window_test, a_stopped_window_keeps_waveform_and_tiles_while_its_panel_still_follows_the_store)
{
    panel_follows_store();
    menu()->add_measure_unit(measure_menu::mean_mode);
    feed(sine_samples(capture_length, period_samples));
    const QMap<double, double> first = drawn();
    const QStringList first_values = tile_values();
    ASSERT_FALSE(first_values.first().isEmpty());

    panel_child<QPushButton>("chart_wave_run_stop_button")->click();
    EXPECT_FALSE(window->is_running());
    set_scope(cfg_scope_rate_divider, 16);
    device_state_store().count_config_block(); // one on its way as the command went
    device_state_store().count_config_block();
    for (int i = 1; i < read_back_filter::reports_to_apply; ++i)
        feed(sine_samples(capture_length, period_samples, 0.5, 0.2));
    EXPECT_EQ(drawn(), first);
    feed(sine_samples(capture_length, period_samples, 0.5, 0.2));
    EXPECT_EQ(panel_child<QComboBox>("sample_rate_value_tab_combobox")->currentText(), "250 kHz");
    feed(sine_samples(capture_length, period_samples, 0.5, 0.2));
    EXPECT_EQ(graph()->dataCount(), 0);
    EXPECT_EQ(tile_values(), first_values);

    panel_child<QPushButton>("chart_wave_run_stop_button")->click();
    tick(); // the window takes the report: the samples to come were sent after it
    feed(sine_samples(capture_length, period_samples, 0.5, 0.2));
    EXPECT_NE(tile_values(), first_values);
}

TEST_F(oscilloscope_window_test, without_a_valid_rate_the_time_axis_and_frequency_wait_and_the_levels_go_on)
{
    panel_follows_store();
    menu()->add_measure_unit(measure_menu::frequency_mode);
    menu()->add_measure_unit(measure_menu::mean_mode);
    feed(sine_samples(capture_length, period_samples));
    const QMap<double, double> first = drawn();
    const QStringList first_values = tile_values();
    EXPECT_EQ(first_values.first(), "15.625 kHz"); // 500 kHz / 32

    set_scope(cfg_scope_rate_divider, 0);
    feed(sine_samples(capture_length, period_samples, 0.5, 0.2));
    EXPECT_EQ(drawn(), first);
    const QStringList values = tile_values();
    EXPECT_EQ(values[0], first_values[0]);
    EXPECT_NE(values[1], first_values[1]);
}

TEST_F(oscilloscope_window_test, a_rebuild_without_trigger_sources_leaves_the_window_without_panel)
{
    QPointer<osci_menu> old_panel = menu();
    {
        QMutexLocker locker(&instrument_description_mutex());
        instrument_description_instance().scope.trigger_source.clear();
    }
    QSignalSpy draws(window, &oscilloscope_hs_manager::chart_data_display_flush_signal_send);
    window->interface_rebuild_slot(QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old_panel.isNull());
    EXPECT_FALSE(window->is_built());
    feed(sine_samples(capture_length, period_samples));
    EXPECT_TRUE(draws.isEmpty());
}

TEST_F(oscilloscope_window_test, a_rebuild_runs_the_chart_as_its_new_panel_shows)
{
    panel_child<QPushButton>("chart_wave_run_stop_button")->click();
    ASSERT_FALSE(window->is_running());
    window->interface_rebuild_slot(QString());
    EXPECT_TRUE(window->is_running());
    EXPECT_TRUE(menu()->run_state());
}

TEST_F(oscilloscope_window_test, the_sources_input_kind_picks_volts_or_amperes_for_axis_and_readout)
{
    set_input_setting(1, 2); // signal input 2 is a current input
    panel_child<QComboBox>("cursor_type_value_tab_combobox")->setCurrentIndex(1);
    QLabel *y1 = window->chart_interaction().readout().first_labels.at(1);
    const struct {
        int row;
        const char *unit;
    } steps[] = {{1, "A"}, {2, "V"}, {1, "A"}, {0, "V"}}; // Sigin2, Auxin1, Sigin2, Sigin1
    for (const auto &s : steps) {
        SCOPED_TRACE(s.row);
        panel_child<QComboBox>("trigger_source_value_tab_combobox")->setCurrentIndex(s.row);
        EXPECT_EQ(value_unit(), s.unit);
        EXPECT_TRUE(y1->text().endsWith(QLatin1String(s.unit))) << y1->text().toStdString();
    }
}

TEST_F(oscilloscope_window_test, a_signal_input_switched_to_current_changes_the_units_once_the_read_back_takes_it)
{
    set_input_setting(0, 2);
    for (int i = 1; i <= 5; ++i) {
        tick();
        EXPECT_EQ(value_unit(), "V") << i;
    }
    tick();
    EXPECT_EQ(value_unit(), "A");
    EXPECT_TRUE(window->shows_current_input());
}

// The Scope on Sigin2; the console makes signal input 2 a current input,
// and the instrument takes the write five samples short of a whole capture
// (the analysis marks the place). The samples up to it complete no capture
// in volts with those after it; a capture begins with those after it, and
// gathers only from the instrument's first report after the write on (the
// caption says it waits for it), in amperes, of samples after the write
// alone. A write of input 1's kind leaves the capture of input 2 as it is.
// A capture made whole just before a write goes where the report after it
// shows the new kind, and the caption says why.
TEST_F(oscilloscope_window_test, a_capture_starts_where_the_consoles_kind_write_was_taken_and_gathers_from_the_report_after_it)
{
    set_scope(cfg_scope_source, 1);
    placed_stream stream;
    panel_follows(stream);
    ASSERT_EQ(panel_child<QComboBox>("trigger_source_value_tab_combobox")->currentText(), "Sigin2");
    // The captures drawn: their lowest value, and whether they were drawn in amperes.
    QVector<std::pair<double, bool>> captures;
    QObject::connect(window, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<QVector<qreal>> &capture) {
                         if (!capture->isEmpty())
                             captures.append({*std::min_element(capture->cbegin(), capture->cend()),
                                              window->shows_current_input()});
                     });
    const auto before = [](int n) { return sine_samples(n, period_samples); };   // within +-0.5
    const auto after = [](int n) { return sine_samples(n, period_samples, 0.5, 5); }; // within 4.5 .. 5.5

    // Input 1's kind: no concern of this capture.
    feed(stream, before(capture_length - 20));
    window->sample_data_append(stream.batch(before(10)));
    window->sample_data_anew(0b01);
    feed(stream, before(10));
    stream.report();
    tick();
    ASSERT_EQ(captures.size(), 1);
    EXPECT_FALSE(captures.last().second);

    captures.clear();
    feed(stream, before(capture_length - 10));
    window->sample_data_append(stream.batch(before(5)));
    window->sample_data_anew(0b10);
    feed(stream, after(capture_length / 2));
    EXPECT_EQ(window->gathered(), 0);
    EXPECT_EQ(caption()->text().toStdString(),
              "Waiting for the instrument's report of the input's new kind (voltage or current).");
    EXPECT_TRUE(caption()->isVisible());
    feed(stream, after(capture_length));
    EXPECT_EQ(window->gathered(), 0);

    set_input_setting(1, 2);
    for (int report = 0; report <= read_back_filter::reports_to_apply + 2; ++report) {
        stream.report();
        feed(stream, after(capture_length));
    }
    ASSERT_FALSE(captures.isEmpty());
    for (const auto &[lowest, in_amperes] : qAsConst(captures)) {
        EXPECT_GT(lowest, 4); // nothing of before the write
        EXPECT_TRUE(in_amperes);
    }
    EXPECT_EQ(value_unit(), "A");

    // Back to a voltage input, taken just after a capture became whole
    // within a tick: the report after that capture shows the voltage input,
    // so it goes, the caption saying the console wrote the kind; none after
    // the write is drawn until that report.
    captures.clear();
    feed(stream, after(capture_length - 10));
    window->sample_data_append(stream.batch(after(10)));
    window->sample_data_anew(0b10);
    feed(stream, before(capture_length / 2));
    EXPECT_TRUE(captures.isEmpty());
    set_input_setting(1, 0);
    stream.report();
    feed(stream, before(capture_length));
    EXPECT_TRUE(captures.isEmpty());
    EXPECT_EQ(caption()->text().toStdString(),
              "Gathering: 0 of 32 points (the last capture was dropped: the console wrote another input's kind "
              "(voltage or current))");
}

// On a hand-made stream: a whole capture waits for the instrument's first
// report after its last sample, and the caption says so. Where that report
// shows the setting the capture was taken at, it is drawn on that setting's
// time axis; where it shows another rate, length or input kind (changed at
// the instrument during the capture), the capture goes and the caption
// says why.
TEST_F(oscilloscope_window_test, a_capture_is_drawn_only_once_the_report_after_it_shows_its_setting)
{
    placed_stream stream;
    panel_follows(stream);
    const struct {
        const char *name;
        std::function<void()> change;
        const char *dropped_because;
    } cases[] = {
        {"another rate", [&] { set_scope(cfg_scope_rate_divider, 2 * divider_500_khz); }, "rate"},
        {"another length", [&] { set_scope(cfg_scope_length, 2 * capture_length); }, "length"},
        {"input 1 made a current input", [&] { set_input_setting(0, 2); }, "input's kind (voltage or current)"},
        {"the same setting", [] {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int drawn_captures = 0;
        const QMetaObject::Connection counting = QObject::connect(
            window, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, window,
            [&](const QSharedPointer<QVector<qreal>> &capture) { drawn_captures += capture->isEmpty() ? 0 : 1; });
        const auto captures_drawn = [&] { return drawn_captures; };
        feed(stream, sine_samples(capture_length, period_samples));
        EXPECT_EQ(captures_drawn(), 0);
        EXPECT_TRUE(caption()->isVisible());
        EXPECT_EQ(caption()->text().toStdString(), "Captured: waiting for the instrument's report of its settings.");

        c.change();
        stream.report();
        tick();
        EXPECT_EQ(captures_drawn(), c.dropped_because ? 0 : 1);
        EXPECT_EQ(caption()->isVisible(), c.dropped_because != nullptr);
        if (c.dropped_because) {
            EXPECT_EQ(caption()->text().toStdString(),
                      QStringLiteral("Gathering: 0 of 32 points (the last capture was dropped: the instrument "
                                     "reported another %1)")
                          .arg(QLatin1String(c.dropped_because))
                          .toStdString());
        }
        // The instrument runs the panel's setting again.
        set_scope(cfg_scope_rate_divider, divider_500_khz);
        set_scope(cfg_scope_length, capture_length);
        set_input_setting(0, 0);
        stream.report();
        tick();
        QObject::disconnect(counting);
    }
    ASSERT_EQ(graph()->dataCount(), capture_length / 2);
    EXPECT_DOUBLE_EQ(drawn().firstKey(), -16 * dt_500_khz);
}

// Captures of one a tick, told apart by their offset, and reports that
// come after several: each capture a report confirms is drawn, in order,
// one a tick, also while later ones are taken; the chart never goes back
// to an older one. A capture that a report shows at another rate goes, and
// the next, once the instrument runs the rate again, is drawn.
TEST_F(oscilloscope_window_test, the_captures_a_report_confirms_together_are_drawn_in_order_one_a_tick)
{
    placed_stream stream;
    panel_follows(stream);
    QVector<int> drawn_offsets; // per tick: the capture's offset in tenths, -1 for none
    const QMetaObject::Connection counting = QObject::connect(
        window, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, window,
        [&](const QSharedPointer<QVector<qreal>> &capture) {
            drawn_offsets << (capture->isEmpty() ? -1
                                                 : int(std::lround(10 * std::accumulate(capture->cbegin(), capture->cend(), 0.0) /
                                                                   capture->size())));
        });
    int offset = 0;
    const auto take_next = [&] { feed(stream, sine_samples(capture_length, period_samples, 0.05, 0.1 * ++offset)); };
    const auto idle_tick = [&] { tick(); };
    for (int i = 0; i < 4; ++i)
        take_next();
    EXPECT_EQ(drawn_offsets, QVector<int>(4, -1));
    drawn_offsets.clear();
    stream.report(); // after captures 1 to 4
    take_next();     // 5, 6 and 7 wait for the next report
    take_next();
    take_next();
    stream.report();
    idle_tick();
    take_next(); // 8: its report shows another rate
    set_scope(cfg_scope_rate_divider, 2 * divider_500_khz);
    stream.report();
    idle_tick();
    idle_tick();
    idle_tick();
    EXPECT_EQ(drawn_offsets, QVector<int>({1, 2, 3, 4, 5, 6, 7, -1}));

    drawn_offsets.clear();
    set_scope(cfg_scope_rate_divider, divider_500_khz);
    stream.report();
    idle_tick(); // the window takes the report: the samples to come were sent after it
    take_next();
    stream.report();
    idle_tick();
    EXPECT_EQ(drawn_offsets, QVector<int>({-1, -1, 9}));
    QObject::disconnect(counting);
}

// Captures one a tick, told apart by their offset, and reports on several
// schedules: each capture a report confirms is drawn in order, one a tick,
// none skipped while one waits, at most one report interval after the
// tick that took it.
TEST_F(oscilloscope_window_test, confirmed_captures_are_drawn_one_a_tick_at_most_a_report_interval_behind)
{
    placed_stream stream;
    panel_follows(stream);
    QVector<int> drawn_now;
    QObject::connect(window, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<QVector<qreal>> &capture) {
                         if (!capture->isEmpty())
                             drawn_now << int(std::lround(
                                 10 * std::accumulate(capture->cbegin(), capture->cend(), 0.0) / capture->size()));
                     });
    int numbered_from = 0; // each schedule's captures are numbered from 1
    for (const report_schedule &schedule : report_schedules) {
        expect_paced_drawing(
            schedule, 30,
            [&](int n) {
                window->sample_data_append(
                    stream.batch(sine_samples(capture_length, period_samples, 0.05, 0.1 * (numbered_from + n))));
            },
            [&] { stream.report(); },
            [&] {
                drawn_now.clear();
                tick();
                QVector<int> numbers;
                for (int number : qAsConst(drawn_now))
                    numbers << number - numbered_from;
                return numbers;
            });
        // What waits is drawn before the next schedule begins.
        stream.report();
        for (int i = 0; i < 12; ++i)
            tick();
        numbered_from += 30;
    }
}

// Reports slow down or stop while captures come: once a capture has waited
// clearly longer than the reports' interval, the caption says what the
// chart waits for, until the report comes.
TEST_F(oscilloscope_window_test, a_capture_waiting_long_for_its_report_says_so_until_the_report_comes)
{
    placed_stream stream;
    panel_follows(stream);
    for (const late_report_case &c : late_report_cases) {
        expect_late_report_told(
            c, [&] { feed(stream, sine_samples(capture_length, period_samples)); }, [&] { stream.report(); },
            caption());
    }
}

// Run starts afresh: after Stop and Run inside one tick, and after a Run
// while samples from before it are still held, no capture of samples the
// window received before Run is drawn after it. The captures that waited
// for their report go, and the caption tells the new one's wait.
TEST_F(oscilloscope_window_test, after_run_no_capture_of_samples_received_before_it_is_drawn)
{
    placed_stream stream;
    panel_follows(stream);
    QVector<double> lowest_after_run; // of each capture drawn after Run
    bool after_run = false;
    QObject::connect(window, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<QVector<qreal>> &capture) {
                         if (after_run && !capture->isEmpty())
                             lowest_after_run << *std::min_element(capture->cbegin(), capture->cend());
                     });
    const auto before = [](int n) { return sine_samples(n, period_samples); };         // within +-0.5
    const auto after = [](int n) { return sine_samples(n, period_samples, 0.5, 5); }; // within 4.5 .. 5.5
    QPushButton *run_stop = panel_child<QPushButton>("chart_wave_run_stop_button");
    const struct {
        const char *name;
        bool tick_while_stopped;
    } cases[] = {{"Stop and Run inside one tick", false}, {"Run while samples from before it are held", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        after_run = false;
        lowest_after_run.clear();
        feed(stream, before(capture_length)); // drawn
        stream.report();
        tick();
        feed(stream, before(capture_length)); // confirmed by the next report
        feed(stream, before(capture_length)); // waits for the report after it
        window->sample_data_append(stream.batch(before(capture_length / 2)));
        stream.report();
        run_stop->click();
        ASSERT_FALSE(window->is_running());
        if (c.tick_while_stopped) {
            tick();
            window->sample_data_append(stream.batch(before(capture_length / 2)));
        }
        run_stop->click();
        after_run = true;
        feed(stream, after(capture_length));
        EXPECT_TRUE(lowest_after_run.isEmpty());
        EXPECT_TRUE(caption()->isVisible());
        EXPECT_EQ(caption()->text().toStdString(), "Captured: waiting for the instrument's report of its settings.");
        stream.report();
        for (int i = 0; i < 3; ++i)
            feed(stream, after(capture_length));
        ASSERT_FALSE(lowest_after_run.isEmpty());
        for (double lowest : qAsConst(lowest_after_run))
            EXPECT_GT(lowest, 4);
    }
}

// Stop, then Run: the chart keeps the capture from before Stop, and the
// caption tells what the next waits for, the gathering and then the
// instrument's report, until that capture is drawn.
TEST_F(oscilloscope_window_test, after_stop_and_run_the_caption_tells_the_wait_for_the_report)
{
    placed_stream stream;
    panel_follows(stream);
    feed(stream, sine_samples(capture_length, period_samples));
    stream.report();
    tick();
    ASSERT_FALSE(caption()->isVisible());
    const QMap<double, double> before_stop = drawn();
    ASSERT_EQ(before_stop.size(), capture_length / 2);

    window->chart_wave_run_stop_button_clicked_slot(false);
    tick();
    window->chart_wave_run_stop_button_clicked_slot(true);
    feed(stream, sine_samples(capture_length / 2, period_samples));
    EXPECT_TRUE(caption()->isVisible());
    EXPECT_EQ(caption()->text().toStdString(), "Gathering: 16 of 32 points");
    feed(stream, sine_samples(capture_length / 2, period_samples, 0.5, 0.2));
    EXPECT_TRUE(caption()->isVisible());
    EXPECT_EQ(caption()->text().toStdString(), "Captured: waiting for the instrument's report of its settings.");
    EXPECT_EQ(drawn(), before_stop);

    stream.report();
    tick();
    EXPECT_FALSE(caption()->isVisible());
    EXPECT_NE(drawn(), before_stop);
}

// The instrument reports 250 kHz, and the panel follows: the samples of
// before that report, still on their way, are of 500 kHz and are not
// gathered; the capture drawn is of samples sent after it alone.
TEST_F(oscilloscope_window_test, a_rate_taken_from_a_report_gathers_only_samples_sent_after_that_report)
{
    placed_stream stream;
    panel_follows(stream);
    set_scope(cfg_scope_rate_divider, 2 * divider_500_khz);
    panel_follows(stream);
    ASSERT_EQ(panel_child<QComboBox>("sample_rate_value_tab_combobox")->currentText(), "250 kHz");
    const quint64 rate_report = stream.reports();

    QVector<QVector<qreal>> captures;
    QObject::connect(window, &oscilloscope_hs_manager::chart_data_display_flush_signal_send, window,
                     [&](const QSharedPointer<QVector<qreal>> &capture) {
                         if (!capture->isEmpty())
                             captures << *capture;
                     });
    window->sample_data_append(
        placed_stream::batch_after(sine_samples(capture_length / 2, period_samples, 0.5, 0.4), rate_report - 1));
    const QVector<scope_measure_info_t> after_report = sine_samples(capture_length, period_samples);
    window->sample_data_append(stream.batch(after_report));
    stream.report();
    tick();
    ASSERT_EQ(captures.size(), 1);
    QVector<qreal> expected;
    for (const scope_measure_info_t &sample : after_report)
        expected << sample.first;
    EXPECT_EQ(captures.first(), expected);
}

TEST_F(oscilloscope_window_test, save_data_writes_the_waveform_shown_at_the_next_docked_tick)
{
    panel_follows_store();
    const QVector<request_type> &requests = collect_requests();
    const int files_before = snapshot_files().size();
    feed(sine_samples(capture_length, period_samples));
    const QMap<double, double> shown = drawn();

    panel_child<QPushButton>("save_file_button_tab")->click();
    panel_child<QPushButton>("save_file_button_tab")->click(); // waits already: no second file
    EXPECT_EQ(snapshot_files().size(), files_before + 1);
    EXPECT_TRUE(save_path().endsWith(".csv"));
    EXPECT_TRUE(QFileInfo(save_path()).isAbsolute());
    EXPECT_TRUE(requests.isEmpty());

    window->setParent(nullptr); // not docked: the snapshot waits
    tick();
    EXPECT_TRUE(requests.isEmpty());
    tabs.addTab(window, QStringLiteral("Scope"));
    tick();
    ASSERT_EQ(requests.size(), 2);
    const request_type rows = requests[0];
    const request_type close = requests[1];
    EXPECT_EQ(rows.action, save_action_write);
    EXPECT_EQ(rows.module, save_module_oscilloscope);
    ASSERT_EQ(rows.samples.size(), shown.size());
    int i = 0;
    for (auto point = shown.cbegin(); point != shown.cend(); ++point, ++i) {
        EXPECT_EQ(rows.samples[i].first, point.key());
        EXPECT_EQ(rows.samples[i].second, point.value());
    }
    EXPECT_EQ(close.action, save_action_close);
    EXPECT_EQ(close.file, rows.file);
    EXPECT_TRUE(close.samples.isEmpty());

    serve_save_requests(QVector<request_type>{rows, close}); // the recorder takes the file over

    // The recorder's report of another file leaves the path; of this one, clears it.
    const QString path = save_path();
    QBuffer other_file;
    window->save_file_write_failed(&other_file);
    EXPECT_EQ(save_path(), path);
    window->save_file_write_failed(rows.file);
    EXPECT_TRUE(save_path().isEmpty());
}

// While the first capture of a setting gathers, the chart shows nothing to
// save: "Save Data" makes no file and the path box says so. Once a capture
// is drawn it is saved.
TEST_F(oscilloscope_window_test, save_data_while_the_first_capture_gathers_makes_no_file_and_says_so)
{
    panel_follows_store();
    const QVector<request_type> &requests = collect_requests();
    const int files_before = snapshot_files().size();
    const QVector<scope_measure_info_t> samples = sine_samples(capture_length, period_samples);
    feed(samples.mid(0, 20));
    ASSERT_EQ(caption()->text().toStdString(), "Gathering: 10 of 32 points");

    panel_child<QPushButton>("save_file_button_tab")->click();
    EXPECT_EQ(save_path().toStdString(),
              "Nothing is captured yet, so no file was written: save again once the chart shows data.");
    feed(samples.mid(20, 20));
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(snapshot_files().size(), files_before);

    feed(samples.mid(40));
    ASSERT_FALSE(caption()->isVisible());
    panel_child<QPushButton>("save_file_button_tab")->click();
    EXPECT_TRUE(save_path().endsWith(".csv"));
    tick();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].samples.size(), capture_length / 2);
    EXPECT_EQ(snapshot_files().size(), files_before + 1);
    serve_save_requests(requests);
}

// A rate the instrument does not take (it keeps its divider): the box shows
// the choice and the chart waits for it, until the read-back has had the
// instrument's divider reported as often as for any change; then the box
// shows what runs and its captures are drawn.
TEST_F(oscilloscope_window_test, a_rate_the_instrument_did_not_take_gives_way_and_captures_show_again)
{
    panel_follows_store();
    QComboBox *rate = panel_child<QComboBox>("sample_rate_value_tab_combobox");
    ASSERT_EQ(rate->currentText(), "500 kHz");
    rate->setCurrentIndex(rate->findText(QStringLiteral("250 kHz")));
    ASSERT_EQ(rate->currentText(), "250 kHz");
    device_state_store().count_config_block(); // one on its way as the command went
    device_state_store().count_config_block(); // still the divider of before, after the command
    for (int report = 1; report < read_back_filter::reports_to_apply; ++report) {
        SCOPED_TRACE(report);
        feed(sine_samples(capture_length, period_samples));
        EXPECT_EQ(rate->currentText(), "250 kHz");
        EXPECT_EQ(graph()->dataCount(), 0);
        EXPECT_EQ(caption()->text().toStdString(), "Gathering: 0 of 32 points");
    }
    feed(sine_samples(capture_length, period_samples)); // the sixth report: the box follows
    EXPECT_EQ(rate->currentText(), "500 kHz");
    feed(sine_samples(capture_length, period_samples));
    ASSERT_EQ(graph()->dataCount(), capture_length / 2);
    EXPECT_DOUBLE_EQ(drawn().firstKey(), -16 * dt_500_khz);
    EXPECT_FALSE(caption()->isVisible());
}

TEST_F(oscilloscope_window_test, a_snapshot_before_the_first_waveform_holds_the_seeded_point)
{
    const QVector<request_type> &requests = collect_requests();
    panel_child<QPushButton>("save_file_button_tab")->click();
    tick();
    ASSERT_EQ(requests.size(), 2);
    ASSERT_EQ(requests[0].samples.size(), 1);
    EXPECT_EQ(requests[0].samples[0].first, 0.0);
    EXPECT_EQ(requests[0].samples[0].second, 0.0);
    serve_save_requests(requests);
}

TEST_F(oscilloscope_window_test, a_snapshot_file_that_cannot_be_created_shows_no_path_and_sends_nothing)
{
    const QVector<request_type> &requests = collect_requests();
    const QString working = QDir::currentPath();
    QDir here(working);
    ASSERT_TRUE(here.mkdir("removed"));
    ASSERT_TRUE(QDir::setCurrent(here.filePath("removed")));
    ASSERT_TRUE(here.rmdir("removed"));
    panel_child<QPushButton>("save_file_button_tab")->click();
    QDir::setCurrent(working);
    EXPECT_TRUE(save_path().isEmpty());
    tick();
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(oscilloscope_window_test, a_page_is_saved_from_the_store_only_once_the_panel_was_refreshed)
{
    const auto page_of = [](const char *user) {
        return sqlite_instance()->page_load("DA2011", "0", "oscillsocpe", "oscillsocpe", QString::fromLatin1(user));
    };
    window->interface_event_run_slot({{app_event_config_save, "early"}});
    EXPECT_TRUE(page_of("early").isEmpty());

    double level = 0.123456789012;
    store.set_oscilloscope_parameter(&level, cfg_scope_trigger_level, 0);
    set_scope(cfg_scope_cursor_type, 3);
    tick();
    window->interface_event_run_slot({{app_event_config_save, "refreshed"}});
    const QMap<QString, QString> page = page_of("refreshed");
    EXPECT_EQ(page.value("oscillscope_level"), "0.123456789012");
    EXPECT_EQ(page.value("oscillscope_length"), QString::number(capture_length));
    EXPECT_EQ(page.value("oscillscope_rate"), QString::number(divider_500_khz));
    EXPECT_EQ(page.value("oscillscope_cursor_type"), "3");
    EXPECT_EQ(page.size(), 7);
}

TEST_F(oscilloscope_window_test, a_loaded_page_becomes_stream_commands_and_sets_trigger_and_cursors)
{
    const QMap<QString, QVariant> stored = {
        {"oscillscope_source", "1"},  {"oscillscope_rate", "8;OSON0"}, {"oscillscope_length", "16384"},
        {"oscillscope_edge", "1"},    {"oscillscope_level", "0.25"},   {"oscillscope_cursor_type", "2"},
        {"oscillscope_cursor_line", "1"},
    };
    ASSERT_TRUE(sqlite_instance()->config_page_save("DA2011", "0", "oscillsocpe", "oscillsocpe", "loaded", stored));
    QSignalSpy commands(window, &oscilloscope_hs_manager::to_app_config_command_signal);
    window->interface_event_run_slot({{app_event_config_load, "loaded"}});
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.first().first().toString(), "OSDL16384;OSRC1;"); // the damaged rate is skipped
    EXPECT_EQ(window->ui_manager()->scope_value(cfg_scope_trigger_edge), 1);
    EXPECT_EQ(window->ui_manager()->trigger_level(), 0.25);
    EXPECT_EQ(window->ui_manager()->scope_value(cfg_scope_cursor_type), 2);
    EXPECT_EQ(window->ui_manager()->scope_value(cfg_scope_cursor_line), 1);
    EXPECT_TRUE(window->chart_interaction().readout().panel->isVisible());

    // Without a panel a load gives no commands.
    {
        QMutexLocker locker(&instrument_description_mutex());
        instrument_description_instance().scope.trigger_source.clear();
    }
    window->interface_rebuild_slot(QString());
    window->interface_event_run_slot({{app_event_config_load, "loaded"}});
    ASSERT_EQ(commands.size(), 2);
    EXPECT_TRUE(commands.last().first().toString().isEmpty());
}

TEST_F(oscilloscope_window_test, the_picker_opens_over_the_main_window_and_adds_the_chosen_tile)
{
    panel_child<QPushButton>("new_button")->click();
    auto *picker = main.findChild<measure_menu *>();
    ASSERT_NE(picker, nullptr);
    auto *tree = picker->findChild<QTreeView *>(QStringLiteral("treeView"));
    const QModelIndex time = tree->model()->index(0, 0);
    emit tree->doubleClicked(tree->model()->index(0, 0, time)); // "Frequency"
    EXPECT_EQ(menu()->measure_unit_kinds(), QList<int>({measure_menu::frequency_mode}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.findChild<measure_menu *>(), nullptr);
}

} // namespace
