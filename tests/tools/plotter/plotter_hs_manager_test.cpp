// The plotter window on the two-input ZI2012's description, docked in a tab:
// its list of signals and graphs, the chart controls, the units by input
// source, the tick's drawing in instrument time, the export buffers and the
// export. The parameter store is the process-wide one; each test sets the
// values it relies on (a record rate of 1 kSa/s unless it says otherwise).

#include "tools/plotter/plotter_hs_manager.h"
#include "tests/common/edited_instrument.h"
#include "tests/common/serve_save_requests.h"
#include "tests/tools/plotter/plotter_test_support.h"

#include "link/app_save_signal_info_t.h"
#include "link/data_save_load_file_app.h"
#include "model/device_state_store.h"
#include "model/sys_config_types.h"
#include "toolkit/chart_series.h"
#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_chart_tools.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <cmath>
#include <functional>

namespace {

using chart_tools = lock_in_chart_tools;
using request_type = save_sample_t<plotter_series_points>;

constexpr int32_t divider_1_khz = 1000; // DMA_XY_CLK 1 MHz / 1000
constexpr int current_input_source = 2;

class plotter_window_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(two_inputs.parsed_ok);
        set_divider(divider_1_khz);
        for (int input = 0; input < 2; ++input)
            set_input_source(input, 0);
        window = new plotter_hs_manager(nullptr);
        window->interface_rebuild_slot(QString());
        ASSERT_TRUE(window->is_built());
        report_configuration();
        tabs.addTab(window, QStringLiteral("Plotter"));
        tabs.resize(1345, 400);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
        QObject::connect(window, &plotter_hs_manager::to_app_save_sample_data_signal,
                         [this](const request_type &request) { requests.append(request); });
    }

    void set_divider(int32_t divider) { store.set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0); }
    // The instrument now connected reports its settings, the record rate
    // among them, as the configuration intake counts a block.
    void report_configuration() { store.count_config_block(); }
    void set_input_source(int input, int32_t source)
    {
        store.set_lock_in_parameter(&source, cfg_lock_in_input_source, 0, input);
    }
    void tick()
    {
        window->display_refresh_tick();
        QCoreApplication::sendPostedEvents();
    }
    // One tick's worth of records at 1 kSa/s: 100 records from `first_ms` on,
    // R of demodulator 1 counting up from the record's millisecond.
    void feed_100_ms(double first_ms)
    {
        window->sample_data_append(
            demod_records(ticks_of_ms(first_ms), 100, 1, [first_ms](int i) { return first_ms + i; }));
        tick();
    }
    template <typename widget_type>
    widget_type *child(const char *name) const
    {
        return window->findChild<widget_type *>(QString::fromLatin1(name));
    }
    void click(const char *button) const { child<QPushButton>(button)->click(); }
    void add_signal(const char *name)
    {
        auto *offered = child<QComboBox>("chart_wave_class_combobox");
        offered->setCurrentIndex(offered->findText(QString::fromLatin1(name)));
        ASSERT_GE(offered->currentIndex(), 0) << name;
        click("add_signal_button");
    }
    void choose_span(const char *text)
    {
        auto *spans = child<QComboBox>("chart_wave_sample_length_combobox");
        spans->setCurrentIndex(spans->findText(QString::fromLatin1(text)));
    }
    void select_row(int row)
    {
        auto *list = child<QListView>("class_add_list_view");
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }
    QStringList rows() const { return window->signals_model()->stringList(); }
    QCPGraph *graph(int i) const { return window->context()->graphs.value(i); }
    int graph_count() const { return window->context()->graphs.size(); }
    static QString value_unit(const QCPGraph *graph)
    {
        return qobject_cast<lock_in_axis *>(graph->valueAxis())->unit();
    }
    QStringList value_units() const
    {
        QStringList units;
        for (int i = 0; i < graph_count(); ++i)
            units << value_unit(graph(i));
        return units;
    }
    static QVector<double> keys_of(const QCPGraph *graph)
    {
        QVector<double> keys;
        for (const QCPGraphData &point : *graph->data())
            keys << point.key;
        return keys;
    }
    QString save_path() const { return child<QTextEdit>("save_path_text_tab")->toPlainText(); }
    static QStringList export_files()
    {
        return QDir::current().entryList({"data_plotter_*.csv"}, QDir::Files, QDir::Name);
    }
    void remove_export_files() const
    {
        for (const QString &name : export_files())
            QFile::remove(name);
    }
    // count records of R of demodulator 1 from `first_ms` on, `spacing_ms`
    // apart, each carrying its instrument time in ms, then a tick.
    void feed(double first_ms, int count, double spacing_ms)
    {
        // Millions of records: one made in full, the others copied from it.
        QVector<rxy_measure_info_t> records(count, demod_record(0, 0));
        for (int i = 0; i < count; ++i) {
            records[i].timestamp = (ticks_of_ms(first_ms) + quint64(i) * ticks_of_ms(spacing_ms)) & counter_mask;
            records[i].r[0] = first_ms + i * spacing_ms;
        }
        window->sample_data_append(records);
        tick();
    }
    // Save Data, the next tick and the recorder: the first and last row of
    // graph 0 as (time, value), the count of rows, the note line when the
    // file has one, and the box.
    struct saved_export {
        QPair<double, double> first;
        QPair<double, double> last;
        int rows = 0;
        QString note;
        QString box;
    };
    saved_export save_data()
    {
        remove_export_files();
        requests.clear();
        click("save_file_button_tab");
        tick();
        serve_save_requests(requests);
        const QStringList files = export_files();
        EXPECT_EQ(files.size(), 1);
        QFile file(files.value(0));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // A file of millions of rows: only its ends are read.
        QList<QByteArray> head = text.left(4096).split('\n').mid(5);
        const QList<QByteArray> tail = text.right(4096).split('\n');
        saved_export saved;
        saved.rows = text.count('\n') - 5;
        if (!head.isEmpty() && head.first().startsWith("Note:")) {
            saved.note = QString::fromLatin1(head.takeFirst());
            --saved.rows;
        }
        const auto row = [](const QByteArray &line) {
            const QList<QByteArray> fields = line.split(',');
            return qMakePair(fields.value(0).toDouble(), fields.value(1).toDouble());
        };
        saved.first = row(head.value(0));
        saved.last = row(tail.value(tail.size() - 2));
        saved.box = save_path();
        remove_export_files();
        return saved;
    }

    edited_instrument two_inputs{"zi2012_capability.json"};
    device_state_store store;
    QTabWidget tabs;
    plotter_hs_manager *window = nullptr;
    QVector<request_type> requests;
};

TEST_F(plotter_window_test, a_built_window_lists_the_first_offered_signal_in_graph_0_in_volts)
{
    EXPECT_EQ(rows(), QStringList({"R Demod1"}));
    ASSERT_EQ(graph_count(), 1);
    EXPECT_EQ(qobject_cast<lock_in_axis *>(graph(0)->keyAxis())->unit(), "s");
    EXPECT_EQ(value_unit(graph(0)), "V");
    EXPECT_TRUE(graph(0)->adaptiveSampling());
    EXPECT_EQ(window->export_buffers().size(), 1u);
    EXPECT_EQ(window->selected_graph(), 0);
    auto *offered = child<QComboBox>("chart_wave_class_combobox");
    EXPECT_EQ(offered->count(), window->description().plotter_wave_sources.size());
    EXPECT_EQ(offered->currentText(), "R Demod1");
}

TEST_F(plotter_window_test, added_signals_get_graphs_with_their_units_and_a_listed_name_adds_nothing)
{
    add_signal("R Demod1");
    add_signal("Theta Demod3");
    add_signal("Osc2 Freq");
    add_signal("Theta Demod3");
    EXPECT_EQ(rows(), QStringList({"R Demod1", "Theta Demod3", "Osc2 Freq"}));
    EXPECT_EQ(value_units(), QStringList({"V", "\u00b0", "Hz"}));
    EXPECT_EQ(window->context()->series.size(), 3);
    EXPECT_EQ(window->export_buffers().size(), 3u);
    EXPECT_EQ(window->selected_graph(), 2);
    EXPECT_TRUE(graph(2)->valueAxis()->visible());
    EXPECT_FALSE(graph(0)->valueAxis()->visible());
    for (int i = 1; i < 3; ++i)
        EXPECT_TRUE(graph(i)->adaptiveSampling()) << i;

    // A graph made now takes its unit from the source the store holds now.
    set_input_source(0, current_input_source);
    add_signal("X Demod2");
    add_signal("X Demod5");
    EXPECT_EQ(value_units().mid(3), QStringList({"A", "V"}));
}

TEST_F(plotter_window_test, clear_removes_the_current_signal_with_its_graph_and_buffers_and_selects_graph_0)
{
    add_signal("X Demod1");
    add_signal("Theta Demod1");
    QCPGraph *first = graph(0);
    QCPGraph *last = graph(2);
    chart_series *last_series = window->context()->series.at(2);
    plotter_series *last_buffer = window->export_buffers().at(2).get();

    select_row(1);
    click("class_add_list_clear_button");
    EXPECT_EQ(rows(), QStringList({"R Demod1", "Theta Demod1"}));
    EXPECT_EQ(window->context()->graphs, QList<QCPGraph *>({first, last}));
    EXPECT_EQ(window->context()->series.at(1), last_series);
    ASSERT_EQ(window->export_buffers().size(), 2u);
    EXPECT_EQ(window->export_buffers().at(1).get(), last_buffer);
    EXPECT_EQ(window->selected_graph(), 0);

    // Without a current row nothing goes.
    child<QListView>("class_add_list_view")->selectionModel()->clearCurrentIndex();
    click("class_add_list_clear_button");
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(plotter_window_test, clear_all_leaves_one_empty_graph_and_no_selection_until_add_signal_reuses_graph_0)
{
    add_signal("X Demod1");
    add_signal("Y Demod1");
    feed_100_ms(0);
    ASSERT_FALSE(graph(2)->data()->isEmpty());
    click("class_add_list_clear_all_button");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(window->export_buffers().empty());
    ASSERT_EQ(graph_count(), 1);
    EXPECT_TRUE(graph(0)->data()->isEmpty());
    EXPECT_TRUE(window->context()->series.at(0)->keys.isEmpty());
    EXPECT_EQ(window->selected_graph(), -1);

    // With no graph selected the zoom buttons do nothing and the markers stay off.
    const int zoom_mode = window->context()->zoom_mode;
    click("chart_vertical_button");
    click("chart_horizontal_zoom_button");
    EXPECT_EQ(window->context()->zoom_mode, zoom_mode);
    click("chart_trace_cursor_display_button");
    click("chart_limit_cursor_display_button");
    EXPECT_FALSE(child<QPushButton>("chart_trace_cursor_display_button")->isChecked());
    EXPECT_FALSE(child<QPushButton>("chart_limit_cursor_display_button")->isChecked());
    // Nothing to export either.
    click("save_file_button_tab");
    EXPECT_TRUE(export_files().isEmpty());

    QCPGraph *kept = graph(0);
    add_signal("Theta Demod2");
    EXPECT_EQ(graph_count(), 1);
    EXPECT_EQ(graph(0), kept);
    EXPECT_EQ(value_unit(kept), "\u00b0");
    EXPECT_EQ(window->selected_graph(), 0);
    EXPECT_EQ(window->export_buffers().size(), 1u);
    feed_100_ms(100);
    EXPECT_EQ(kept->data()->size(), 10);
}

TEST_F(plotter_window_test, removing_signals_switches_shown_markers_off_and_frees_their_graphs_safely)
{
    auto *trace = child<QPushButton>("chart_trace_cursor_display_button");
    auto *peaks = child<QPushButton>("chart_limit_cursor_display_button");
    add_signal("X Demod1");
    add_signal("Y Demod1");
    feed_100_ms(0);
    // Both markers shown on graph 2 while graph 2 goes.
    trace->click();
    peaks->click();
    EXPECT_TRUE(trace->isChecked());
    EXPECT_TRUE(peaks->isChecked());
    select_row(2);
    click("class_add_list_clear_button");
    EXPECT_FALSE(trace->isChecked());
    EXPECT_FALSE(peaks->isChecked());

    // Both markers left on graph 1, switched off, while graph 1 goes.
    emit child<QListView>("class_add_list_view")->clicked(window->signals_model()->index(1));
    for (QPushButton *marker : {trace, peaks}) {
        marker->click();
        marker->click();
    }
    select_row(1);
    click("class_add_list_clear_button");
    ASSERT_EQ(graph_count(), 1);

    // Shown on graph 0 of two while Clear All destroys graph 0 first.
    add_signal("Y Demod2");
    feed_100_ms(100);
    emit child<QListView>("class_add_list_view")->clicked(window->signals_model()->index(0));
    trace->click();
    peaks->click();
    EXPECT_TRUE(trace->isChecked());
    click("class_add_list_clear_all_button");
    EXPECT_FALSE(trace->isChecked());
    EXPECT_FALSE(peaks->isChecked());
    child<QWidget>("chart")->repaint();
}

TEST_F(plotter_window_test, the_list_and_the_chart_select_the_graph_that_markers_and_zoom_act_on)
{
    add_signal("X Demod1");
    add_signal("Y Demod1");
    feed_100_ms(0);
    click("chart_trace_cursor_display_button");
    emit child<QListView>("class_add_list_view")->clicked(window->signals_model()->index(1));
    EXPECT_EQ(window->selected_graph(), 1);
    EXPECT_TRUE(graph(1)->valueAxis()->visible());
    EXPECT_FALSE(graph(2)->valueAxis()->visible());
    const auto *tracer = [this]() -> QCPItemTracer * {
        for (int i = 0; i < child<QCustomPlot>("chart")->itemCount(); ++i) {
            if (auto *found = qobject_cast<QCPItemTracer *>(child<QCustomPlot>("chart")->item(i)))
                return found; // the trace marker is made before the peak markers
        }
        return nullptr;
    }();
    ASSERT_NE(tracer, nullptr);
    EXPECT_EQ(tracer->graph(), graph(1));

    window->chart_graph_select_slot(graph(0), 0, nullptr);
    EXPECT_EQ(window->selected_graph(), 0);
    click("chart_vertical_button");
    EXPECT_EQ(window->context()->zoom_mode, 0);
    EXPECT_EQ(child<QCustomPlot>("chart")->axisRect()->rangeZoomAxes(Qt::Vertical),
              QList<QCPAxis *>({graph(0)->valueAxis()}));
}

TEST_F(plotter_window_test, a_second_description_brings_its_signals_and_clocks_and_keeps_the_list)
{
    add_signal("R Demod8");
    {
        edited_instrument va2041{"va2041_capability.json"};
        ASSERT_TRUE(va2041.parsed_ok);
        window->interface_rebuild_slot(QString());
        EXPECT_TRUE(window->is_built());
        EXPECT_EQ(window->description().model, "VA2041");
        EXPECT_EQ(window->description().dds_clock, 1e8);
        auto *offered = child<QComboBox>("chart_wave_class_combobox");
        EXPECT_EQ(offered->findText(QStringLiteral("R Demod8")), -1);
        EXPECT_EQ(offered->count(), window->description().plotter_wave_sources.size());
        EXPECT_EQ(rows(), QStringList({"R Demod1", "R Demod8"}));
    }
    // A description without plotter signals leaves the window unbuilt: it draws nothing.
    {
        edited_instrument none{"no_such_fixture.json"};
        window->interface_rebuild_slot(QString());
        EXPECT_FALSE(window->is_built());
        QSignalSpy draws(window, &plotter_hs_manager::chart_data_display_flush_signal_send);
        feed_100_ms(0);
        EXPECT_TRUE(draws.isEmpty());
    }
}

TEST_F(plotter_window_test, a_running_tick_draws_thinned_records_with_the_newest_at_time_0)
{
    QSignalSpy draws(window, &plotter_hs_manager::chart_data_display_flush_signal_send);
    feed_100_ms(0);
    ASSERT_EQ(draws.size(), 1);
    QVector<double> keys = keys_of(graph(0));
    ASSERT_EQ(keys.size(), 10);
    EXPECT_EQ(keys.last(), 0.0);
    EXPECT_NEAR(keys.first(), -0.09, 1e-9);
    EXPECT_EQ(graph(0)->data()->at(0)->value, 0.0);
    EXPECT_EQ(graph(0)->data()->at(9)->value, 90.0);

    feed_100_ms(100);
    keys = keys_of(graph(0));
    ASSERT_EQ(keys.size(), 20);
    EXPECT_EQ(keys.last(), 0.0);
    EXPECT_NEAR(keys.first(), -0.19, 1e-9);
    // The export buffer takes every record; the build emptied it of its seed point.
    EXPECT_EQ(window->export_buffers().at(0)->keys.size(), 200u);

    // A tick without records draws nothing again.
    tick();
    EXPECT_EQ(draws.size(), 2);
}

TEST_F(plotter_window_test, a_long_history_shows_its_extremes_per_pixel_column_and_drops_its_oldest_at_the_span)
{
    set_divider(10000); // 100 Sa/s: every record is drawn
    choose_span("5 min");
    // 400 s of a noisy sine, in ticks of 10 s.
    const auto value = [](int i) { return std::sin(i * 0.013) + double((i * 7919) % 13) / 20; };
    for (int t = 0; t < 40; ++t) {
        window->sample_data_append(
            demod_records(ticks_of_ms(10000.0 * t), 1000, 10, [t, value](int i) { return value(1000 * t + i); }));
        tick();
    }
    const chart_series *series = window->context()->series.at(0);
    const double newest = series->keys.last();
    const double oldest = series->keys.first() - newest;
    EXPECT_GE(oldest, -300.0 - 1e-9);
    EXPECT_LT(oldest, -299.0);
    EXPECT_EQ(series->values.last(), value(39999));

    // The graph holds the oldest and the newest point.
    const QCPGraph *drawn = graph(0);
    EXPECT_EQ(drawn->data()->constBegin()->key, oldest);
    EXPECT_EQ(drawn->data()->constBegin()->value, series->values.first());
    EXPECT_EQ((drawn->data()->constEnd() - 1)->key, 0.0);
    EXPECT_EQ((drawn->data()->constEnd() - 1)->value, value(39999));

    // Each pixel column shows the extremes of the points under it, give or
    // take the neighbouring column.
    QVector<QPair<double, double>> held;
    for (int i = 0; i < series->keys.size(); ++i)
        held.append({series->keys.at(i) - newest, series->values.at(i)});
    const int columns = expect_same_column_extremes(drawn, held);
    EXPECT_GT(columns, 500);
    // At most its lowest and highest point a column, and the two ends.
    EXPECT_LE(drawn->dataCount(), 2 * columns + 2);
}

// The export buffer holds every record of the chart's span by instrument
// time, and the one thinning step the chart may lag behind the newest
// record, whatever the record rate says.
TEST_F(plotter_window_test, the_span_trims_the_chart_and_the_export_buffer_by_instrument_time)
{
    choose_span("1 h");
    EXPECT_EQ(window->span_seconds(), 3600);
    choose_span("1 s");
    EXPECT_EQ(window->span_seconds(), 1);
    for (int t = 0; t < 25; ++t)
        feed_100_ms(100 * t);
    const QVector<double> keys = keys_of(graph(0));
    EXPECT_GE(keys.first(), -1.0 - 1e-9);
    EXPECT_LE(keys.first(), -0.98);
    const plotter_series &buffer = *window->export_buffers().at(0);
    EXPECT_EQ(buffer.keys.front(), qint64(ticks_of_ms(1489)));
    EXPECT_EQ(buffer.keys.size(), 1011u);
    EXPECT_EQ(buffer.values.back(), 2499.0);

    // Without a valid record rate the span still holds, a longer one too.
    set_divider(0);
    feed_100_ms(2500);
    EXPECT_EQ(buffer.keys.front(), qint64(ticks_of_ms(1589)));
    choose_span("10 s");
    feed_100_ms(2600);
    EXPECT_EQ(buffer.keys.front(), qint64(ticks_of_ms(1589)));
    EXPECT_EQ(buffer.values.back(), 2699.0);
}

// What the file of Save Data holds against what the chart shows (values are
// the records' instrument time in ms): all of it, from before the chart's
// first point to its newest record, within the span; or, where the memory
// cap cut it, its newest part, told in the box and in the file's line
// before the rows with the time it holds.
TEST_F(plotter_window_test, save_data_holds_what_the_chart_shows_or_says_what_the_memory_cap_cut)
{
    const struct {
        const char *name;
        const char *span;
        std::function<void()> run;
        double newest_ms;
        bool cut;
    } cases[] = {
        {"10 kSa/s, then 100 Sa/s for 2 s", "10 s",
         [this] {
             set_divider(100);
             report_configuration();
             for (int t = 0; t < 100; ++t)
                 feed(100.0 * t, 1000, 0.1);
             set_divider(10000);
             report_configuration();
             for (int t = 100; t < 120; ++t)
                 feed(100.0 * t, 10, 10);
         },
         11990, false},
        {"22 s at 100 kSa/s: past the cap", "1 min",
         [this] {
             set_divider(10);
             report_configuration();
             for (int t = 0; t < 44; ++t)
                 feed(500.0 * t, 50000, 0.01);
         },
         21999.99, true},
        {"a new connection: 5 s before its rate is known", "10 s",
         [this] {
             set_divider(divider_1_khz);
             report_configuration();
             choose_span("1 s");
             for (int t = 0; t < 20; ++t)
                 feed_100_ms(100 * t);
             set_divider(0);
             window->interface_rebuild_slot(QString());
             choose_span("10 s");
             for (int t = 0; t < 50; ++t)
                 feed_100_ms(100 * t);
         },
         4999, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window->interface_rebuild_slot(QString());
        choose_span(c.span);
        c.run();
        const QVector<double> keys = keys_of(graph(0));
        ASSERT_FALSE(keys.isEmpty());
        const double chart_first_ms = graph(0)->data()->constBegin()->value;
        const double chart_last_ms = (graph(0)->data()->constEnd() - 1)->value;
        const saved_export saved = save_data();
        ASSERT_GT(saved.rows, 0);
        const double file_first_ms = saved.first.second;
        const double file_last_ms = saved.last.second;
        const double file_span_s = saved.last.first - saved.first.first;
        EXPECT_NEAR(file_last_ms, c.newest_ms, 1e-6);
        EXPECT_GE(file_last_ms, chart_last_ms);
        EXPECT_LE(file_span_s, window->span_seconds() + plotter_hs_manager::thinning_step_s + 1e-9);
        if (!c.cut) {
            EXPECT_LE(file_first_ms, chart_first_ms);
            EXPECT_GE(file_span_s, -keys.first());
            EXPECT_TRUE(saved.note.isEmpty()) << saved.note.toStdString();
            EXPECT_FALSE(saved.box.contains(QStringLiteral("Note:")));
            continue;
        }
        EXPECT_GT(file_first_ms, chart_first_ms);
        EXPECT_EQ(saved.rows, plotter_series_buffer::max_point_limit);
        const QString held = QStringLiteral("graph 1 holds its last %1 s").arg(file_span_s, 0, 'f', 3);
        EXPECT_TRUE(saved.note.contains(held)) << saved.note.toStdString() << " / " << held.toStdString();
        // The chart shows 22 s of the 1 min span; the note names what it shows.
        const chart_series &drawn = *window->context()->series.at(0);
        const double shown_s = drawn.keys.last() - drawn.keys.first();
        EXPECT_LT(shown_s, 23.0);
        const QString shown = QStringLiteral("short of the %1 s the chart shows").arg(shown_s, 0, 'f', 3);
        EXPECT_TRUE(saved.note.contains(shown)) << saved.note.toStdString() << " / " << shown.toStdString();
        EXPECT_TRUE(saved.box.endsWith(saved.note)) << saved.box.toStdString();
    }
}

TEST_F(plotter_window_test, stopped_or_undocked_windows_drop_their_records)
{
    click("chart_wave_run_stop_button");
    EXPECT_FALSE(window->is_running());
    EXPECT_FALSE(child<QPushButton>("chart_wave_run_stop_button")->isChecked());
    feed_100_ms(0);
    click("chart_wave_run_stop_button");
    EXPECT_TRUE(child<QPushButton>("chart_wave_run_stop_button")->isChecked());
    tick();
    EXPECT_TRUE(graph(0)->data()->isEmpty());

    tabs.removeTab(0);
    window->setParent(nullptr);
    feed_100_ms(100);
    tabs.addTab(window, QStringLiteral("Plotter"));
    tick();
    EXPECT_TRUE(graph(0)->data()->isEmpty());
    EXPECT_TRUE(window->export_buffers().at(0)->keys.empty());

    // Restarted later, the pause shows as one long step in time.
    feed_100_ms(0);
    feed_100_ms(5000);
    const QVector<double> keys = keys_of(graph(0));
    ASSERT_EQ(keys.size(), 20);
    EXPECT_NEAR(keys[10] - keys[9], 4.91, 1e-9);
}

TEST_F(plotter_window_test, clear_screen_starts_every_graph_again_at_time_0_with_new_points_only)
{
    add_signal("X Demod1");
    feed_100_ms(0);
    click("class_add_list_clear_screen_button");
    for (const auto &buffer : window->export_buffers())
        EXPECT_TRUE(buffer->keys.empty());
    EXPECT_EQ(rows().size(), 2);
    feed_100_ms(60000);
    for (int i = 0; i < 2; ++i) {
        const QVector<double> keys = keys_of(graph(i));
        ASSERT_EQ(keys.size(), 10) << i;
        EXPECT_NEAR(keys.first(), -0.09, 1e-9) << i;
        EXPECT_EQ(window->context()->series.at(i)->keys.first(), 0.0) << i;
    }
    EXPECT_EQ(graph(0)->data()->at(0)->value, 60000.0);
}

// What the chart and the export buffers held came from the instrument of
// the connection before (here the same one, whose counter ran on for 3.15 s):
// a new connection's chart, buffers and file begin with its first record.
TEST_F(plotter_window_test, a_new_connection_starts_the_chart_and_the_export_buffers_empty)
{
    add_signal("X Demod1");
    feed_100_ms(0);
    feed_100_ms(100);
    window->interface_rebuild_slot(QString());
    ASSERT_TRUE(window->is_built());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(graph(i)->data()->isEmpty()) << i;
        EXPECT_TRUE(window->context()->series.at(i)->keys.isEmpty()) << i;
        EXPECT_TRUE(window->export_buffers().at(std::size_t(i))->keys.empty()) << i;
    }
    EXPECT_EQ(rows(), QStringList({"R Demod1", "X Demod1"}));

    report_configuration();
    feed_100_ms(3350);
    click("save_file_button_tab");
    tick();
    ASSERT_EQ(requests.size(), 2);
    ASSERT_EQ(requests[0].samples.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QVector<double> keys = keys_of(graph(i));
        ASSERT_EQ(keys.size(), 10) << i;
        EXPECT_NEAR(keys.first(), -0.09, 1e-9) << i;
        const plotter_series_points &saved = requests[0].samples[i];
        ASSERT_EQ(saved.size(), 100) << i;
        EXPECT_EQ(saved.first().first, qint64(ticks_of_ms(3350))) << i;
        EXPECT_EQ(saved.first().second, graph(i)->data()->constBegin()->value) << i;
    }
    EXPECT_EQ(graph(0)->data()->constBegin()->value, 3350.0);
    serve_save_requests(requests);
    remove_export_files();
}

// The instrument reports its record rate a moment after the connect: the
// chart draws what comes before, and every graph's export keeps it too, one
// added meanwhile included, whatever the connection before kept (a span of
// 1 s there), and the span bounds it as it does the chart.
TEST_F(plotter_window_test, records_before_the_record_rate_is_known_are_kept_and_bounded_by_the_span)
{
    choose_span("1 s");
    for (int t = 0; t < 20; ++t)
        feed_100_ms(100 * t);
    set_divider(0);
    window->interface_rebuild_slot(QString());
    add_signal("X Demod1");
    choose_span("10 s");
    for (int t = 0; t < 50; ++t)
        feed_100_ms(100 * t);
    click("save_file_button_tab");
    tick();
    ASSERT_EQ(requests.size(), 2);
    ASSERT_EQ(requests[0].samples.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const plotter_series_points &saved = requests[0].samples[i];
        ASSERT_EQ(saved.size(), 5000) << i;
        EXPECT_EQ(saved.first().first, qint64(ticks_of_ms(0))) << i;
        EXPECT_EQ(saved.first().second, graph(i)->data()->constBegin()->value) << i;
    }
    EXPECT_EQ(requests[0].samples[0].first().second, 0.0);
    serve_save_requests(requests);
    remove_export_files();

    set_divider(divider_1_khz);
    report_configuration();
    for (int t = 50; t < 150; ++t)
        feed_100_ms(100 * t);
    for (int i = 0; i < 2; ++i) {
        const plotter_series &buffer = *window->export_buffers().at(std::size_t(i));
        EXPECT_EQ(buffer.keys.front(), qint64(ticks_of_ms(4989))) << i;
        EXPECT_EQ(buffer.keys.back(), qint64(ticks_of_ms(14999))) << i;
    }
}

TEST_F(plotter_window_test, a_record_that_is_not_finite_leaves_the_records_around_it_on_screen_and_in_the_export)
{
    QVector<rxy_measure_info_t> records = demod_records(0, 5, 10, [](int i) { return i; });
    records[2].r[0] = std::nan("");
    window->sample_data_append(records);
    tick();
    QVector<double> values;
    for (const QCPGraphData &point : *graph(0)->data())
        values << point.value;
    EXPECT_EQ(values, QVector<double>({0, 1, 3, 4}));
    EXPECT_NEAR(keys_of(graph(0)).first(), -0.04, 1e-9);
    EXPECT_EQ(window->export_buffers().at(0)->values, std::deque<double>({0, 1, 3, 4}));
}

TEST_F(plotter_window_test, a_confirmed_source_change_sets_the_units_on_the_sixth_running_tick)
{
    add_signal("X Demod4");
    add_signal("X Demod5");
    set_input_source(0, current_input_source);
    // A change back within five ticks never takes effect.
    for (int t = 0; t < 5; ++t)
        tick();
    set_input_source(0, 0);
    tick();
    set_input_source(0, current_input_source);
    for (int t = 0; t < 5; ++t) {
        tick();
        EXPECT_EQ(value_units(), QStringList({"V", "V", "V"})) << t;
    }
    // Stopped or undocked ticks neither count nor reset.
    click("chart_wave_run_stop_button");
    tick();
    click("chart_wave_run_stop_button");
    EXPECT_EQ(value_units(), QStringList({"V", "V", "V"}));
    tick();
    EXPECT_EQ(value_units(), QStringList({"A", "A", "V"}));
}

TEST_F(plotter_window_test, with_one_signal_input_every_demodulator_follows_input_1)
{
    edited_instrument va2041{"va2041_capability.json"};
    ASSERT_TRUE(va2041.parsed_ok);
    window->interface_rebuild_slot(QString());
    add_signal("R Demod6");
    set_input_source(0, current_input_source);
    set_input_source(1, 0);
    for (int t = 0; t < 6; ++t)
        tick();
    EXPECT_EQ(value_units(), QStringList({"A", "A"}));
    add_signal("X Demod6");
    EXPECT_EQ(value_units().last(), "A");
}

TEST_F(plotter_window_test, save_data_writes_each_graphs_buffer_as_its_own_list_at_the_next_tick_then_closes)
{
    remove_export_files();
    feed_100_ms(0);
    add_signal("X Demod1");
    // Graph 0: 102 records; graph 1 (new): 2 records. Neither exports the
    // seed point its buffer holds.
    window->sample_data_append(demod_records(ticks_of_ms(100), 2, 1, [](int i) { return 100 + i; }));
    tick();
    click("save_file_button_tab");
    const QStringList files = export_files();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(save_path(), QFileInfo(files.first()).absoluteFilePath());
    // A second click while one waits makes no file.
    click("save_file_button_tab");
    EXPECT_EQ(export_files(), files);
    EXPECT_TRUE(requests.isEmpty());

    tick();
    ASSERT_EQ(requests.size(), 2);
    const request_type &rows = requests[0];
    EXPECT_EQ(rows.action, save_action_write);
    EXPECT_EQ(rows.module, save_module_plotter);
    ASSERT_EQ(rows.samples.size(), 2);
    ASSERT_EQ(rows.samples[0].size(), 102);
    ASSERT_EQ(rows.samples[1].size(), 2);
    EXPECT_EQ(rows.samples[1][0], qMakePair(qint64(ticks_of_ms(100)), 201.0));
    EXPECT_EQ(rows.samples[1][1], qMakePair(qint64(ticks_of_ms(101)), 201.0));
    EXPECT_EQ(rows.samples[0][101], qMakePair(qint64(ticks_of_ms(101)), 101.0));
    EXPECT_EQ(requests[1].action, save_action_close);
    EXPECT_EQ(requests[1].file, rows.file);
    EXPECT_TRUE(requests[1].samples.isEmpty());
    tick();
    EXPECT_EQ(requests.size(), 2);

    // Through the recorder: header and one time/value pair per graph per row.
    data_save_load_file_app recorder;
    recorder.interface_build_slot(QString());
    for (const request_type &request : qAsConst(requests))
        recorder.save_load_file_app_receive_data_packet_slot(to_app_save_signal_info(request));
    recorder.process_save_queue();
    QFile file(files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5 + 102);
    EXPECT_EQ(lines[0], "Module: Plotter");
    EXPECT_EQ(lines[1], "Graph,1,2,");
    EXPECT_EQ(lines[2], "Device: ZI2012");
    EXPECT_EQ(lines[4], "Timestamp,R Demod1,Timestamp,X Demod1,");
    EXPECT_EQ(lines[5].split(QLatin1Char(',')).size(), 4);
    EXPECT_EQ(lines[6].split(QLatin1Char(',')).size(), 4);
    // Row 2 of graph 0 is the record of 2 ms; graph 1 has no row 2.
    EXPECT_EQ(lines[7].split(QLatin1Char(',')),
              QStringList({QString::number(0.002, 'e', 9), QString::number(2.0, 'e', 9), "", ""}));
    remove_export_files();
}

// The graphs' names come from the instrument: in the file's column line each
// stays one field that a spreadsheet shows as text, and adds no line.
TEST_F(plotter_window_test, instrument_signal_names_stay_one_header_field_each)
{
    edited_instrument hostile("da2011_capability.json", [](QJsonObject &json) {
        QJsonObject plotter = json.value(QStringLiteral("Plotter")).toObject();
        QJsonObject descriptions = plotter.value(QStringLiteral("Descriptions")).toObject();
        descriptions.insert(QStringLiteral("Wave Source"), QJsonArray{QStringLiteral("=R,\nDemod1")});
        plotter.insert(QStringLiteral("Descriptions"), descriptions);
        json.insert(QStringLiteral("Plotter"), plotter);
    });
    window->interface_rebuild_slot(QString());
    add_signal("=R,\nDemod1");
    remove_export_files();
    click("save_file_button_tab");
    const QStringList files = export_files();
    ASSERT_EQ(files.size(), 1);
    QFile file(files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6); // five lines and the empty rest after the last LF
    EXPECT_EQ(lines[4].toStdString(), "Timestamp,R Demod1,Timestamp,\"'=R,Demod1\",");
    file.close();
    remove_export_files();
}

// A graph that has filled its span and one added a moment ago share the
// file's time base, and neither brings a point that was never measured.
TEST_F(plotter_window_test, an_export_holds_measured_points_only_on_one_time_base)
{
    remove_export_files();
    choose_span("1 s");
    for (int t = 0; t < 12; ++t)
        feed_100_ms(50000 + 100 * t);
    add_signal("X Demod1");
    feed_100_ms(51200);
    click("save_file_button_tab");
    tick();
    ASSERT_EQ(requests.size(), 2);
    const request_type &rows = requests[0];
    ASSERT_EQ(rows.samples.size(), 2);
    for (const auto &list : rows.samples) {
        ASSERT_FALSE(list.isEmpty());
        EXPECT_NE(list.first().first, 0);
    }
    EXPECT_EQ(rows.samples[1].size(), 100);

    data_save_load_file_app recorder;
    recorder.interface_build_slot(QString());
    for (const request_type &request : qAsConst(requests))
        recorder.save_load_file_app_receive_data_packet_slot(to_app_save_signal_info(request));
    recorder.process_save_queue();
    const QStringList files = export_files();
    ASSERT_EQ(files.size(), 1);
    QFile file(files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Graph 0 holds the last second and a thinning step up to 51.299 s,
    // graph 1 its last 100 ms: the record of 51.2 s is row 0 of graph 1 and
    // row limit - 100 of graph 0.
    const int limit = 1011;
    ASSERT_EQ(lines.size(), 5 + limit);
    const QStringList first_row = lines[5].split(QLatin1Char(','));
    const QStringList same_instant = lines[5 + limit - 100].split(QLatin1Char(','));
    EXPECT_EQ(first_row[0].toDouble(), 0.0);
    EXPECT_NEAR(same_instant[0].toDouble(), (limit - 100) * 1e-3, 1e-9);
    EXPECT_NEAR(first_row[2].toDouble(), (limit - 100) * 1e-3, 1e-9);
    EXPECT_EQ(first_row[3].toDouble(), 201.0);
    remove_export_files();
}

TEST_F(plotter_window_test, the_export_path_goes_when_the_recorder_cannot_write_the_file)
{
    remove_export_files();
    click("save_file_button_tab");
    ASSERT_FALSE(save_path().isEmpty());
    window->export_flush();
    ASSERT_EQ(requests.size(), 2);
    window->save_file_write_failed(nullptr);
    EXPECT_FALSE(save_path().isEmpty());
    window->save_file_write_failed(requests[0].file);
    EXPECT_TRUE(save_path().isEmpty());
    delete requests[0].file;
    remove_export_files();
}

TEST_F(plotter_window_test, the_overload_label_shows_while_the_selected_graph_leaves_its_axis)
{
    feed_100_ms(0);
    QCoreApplication::processEvents();
    auto *label = child<QLabel>("chart_overload_label");
    EXPECT_FALSE(label->isVisibleTo(window));
    click("chart_vertical_button");
    graph(0)->valueAxis()->setRange(0, 10);
    tick();
    EXPECT_TRUE(label->isVisibleTo(window));
    click("chart_auto_scale_display_button");
    tick();
    EXPECT_FALSE(label->isVisibleTo(window));
}

} // namespace
