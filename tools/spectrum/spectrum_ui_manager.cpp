#include "tools/spectrum/spectrum_ui_manager.h"

#include "tools/analyser/cursor_readout_writer.h"
#include "tools/spectrum/spectrum_menu.h"

#include "model/sqlite.h"
#include "model/sys_config_types.h"
#include "toolkit/lock_in_chart_tools.h"

#include <QLayout>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using chart_tools = lock_in_chart_tools;

const QString page_app = QStringLiteral("spectrum");
const QString page_channel = QStringLiteral("0");
constexpr int demodulators = 8;
// Demodulators 1 to 4 take signal input 1, the others input 2 where there is one.
constexpr int last_demodulator_of_input_1 = 3;
constexpr int current_input_from = 2;
// Rates within 1 % are one rate: the instrument's rates lie further apart.
constexpr double rates_agree = 0.01;
const QString volts = QStringLiteral("V");
const QString amperes = QStringLiteral("A");
const QString degrees = QStringLiteral("\u00b0");
// The records the whole blocks may hold together (about 230 MB).
constexpr int most_records_kept = 1 << 19;

// axis_units types: frequency against volts, amperes or degrees.
int units_of(const QString &unit)
{
    return unit == amperes ? 6 : unit == degrees ? 7 : 5;
}

} // namespace

spectrum_ui_manager::spectrum_ui_manager(QObject *parent) : QObject(parent) {}

bool spectrum_ui_manager::description_update()
{
    description_copy = instrument_description_copy(instrument_description_instance());
    return description_copy.valid && !description_copy.spectrum.wave_source.isEmpty();
}

void spectrum_ui_manager::spectrum_menu_create(QWidget *container)
{
    panel = new spectrum_menu(container,
                              {description_copy.spectrum.sample_length, description_copy.spectrum.wave_source});
    if (container->layout())
        container->layout()->addWidget(panel);
    panel->show();
    chart_running = false;
    set_length(2 * spectrum_menu::start_points);
    source_name = description_copy.spectrum.wave_source.value(0);
    cursor_type_index = 0;
    cursor_line_index = 0;
    // The window the box shows is the window computed.
    window_index = panel->fft_window();
    lateness.forget();
}

void spectrum_ui_manager::spectrum_menu_destroy()
{
    if (panel)
        panel->deleteLater();
    panel = nullptr;
}

spectrum_menu *spectrum_ui_manager::menu() const
{
    return panel;
}

void spectrum_ui_manager::spectrum_menu_page_switch(int page)
{
    if (panel)
        panel->set_function_page(page);
}

void spectrum_ui_manager::save_path_show(const QString &path)
{
    if (panel)
        panel->set_parameter_value(path, spectrum_menu::save_path_kind);
}

void spectrum_ui_manager::set_running(bool running)
{
    if (running != chart_running)
        start_afresh();
    chart_running = running;
}

void spectrum_ui_manager::restart_block()
{
    start_afresh();
    start.forget_kind_write();
    write_reported = true;
}

void spectrum_ui_manager::write_ahead()
{
    write_reported = false;
}

void spectrum_ui_manager::records_anew()
{
    block.restart();
    drawn_since_start = false;
    start.kind_written();
    write_reported = false;
}

void spectrum_ui_manager::tick()
{
    lateness.tick();
}

// A block of another length is no spectrum of the length shown.
void spectrum_ui_manager::set_length(int records)
{
    if (records != records_per_spectrum)
        waiting.clear();
    records_per_spectrum = records;
    waiting.keep_at_most(blocks_kept(records));
}

// The blocks of the slowest report interval the drawing is built for, one a
// tick, as long as they fit in memory: with reports stopped they would
// otherwise hold records for every tick of that interval, at the longest
// length 1.5 GB. The bound keeps every block of that interval up to 50 k
// records/s at the longest length (32768 records, 0.66 s a block); past it
// the oldest go and the drawing skips ahead to the newest, as for reports
// slower than that interval.
int spectrum_ui_manager::blocks_kept(int records)
{
    const int tick_ms = tool_window_figures_of(tool_window_kind::spectrum).tick_period_ms;
    return std::clamp(most_records_kept / std::max(records, 1), 2, decltype(waiting)::kept_for_tick(tick_ms));
}

void spectrum_ui_manager::start_afresh()
{
    block.restart();
    waiting.clear();
    start.from_newest_report();
    drawn_since_start = false;
    dropped_because.clear();
}

// Another source's input is no change at the instrument: its kind was
// another all along, or the same since some place, and the records before
// that place may be of another.
bool spectrum_ui_manager::follow_report(const source &named, const spectrum_block::setting &reported,
                                        const report_order::place &after_report)
{
    const int input = kind_input(named);
    const bool same_input = input == block_input;
    block_input = input;
    const bool held = block.size() > 0;
    const bool followed = block.follow(reported);
    if (followed) {
        start.from_report(after_report);
        if (!same_input)
            waiting.clear();
    }
    if (!same_input && input >= 0)
        keep_from(kind_kept_since[input].since);
    return followed && held && same_input;
}

// A kind the counted report shows holds for every record sent after that
// report, until a later report shows another.
void spectrum_ui_manager::follow_input_kinds(const newest_config_block::entry &counted,
                                             const report_order::place &after_report)
{
    for (int input = 0; input < int(std::size(kind_kept_since)); ++input) {
        const int kind = counted.input_sources[std::size_t(input)];
        input_kind_held &held = kind_kept_since[input];
        if (kind != held.kind)
            held = {kind, after_report};
    }
}

void spectrum_ui_manager::keep_from(const report_order::place &from)
{
    const auto began_before = [&from](const report_order::place &first) {
        return !report_order::at_or_after(first, from);
    };
    waiting.drop_oldest_while([&](const placed_block &whole) { return began_before(whole.first); });
    if (block.size() > 0 && began_before(block_first))
        block.restart();
    start.not_before(from);
}

// The store is read once: a block drawn is of the setting the tick follows.
std::optional<lock_in_math::spectrum_result> spectrum_ui_manager::spectrum_compute(
    const QVector<rxy_measure_info_t> &records, const report_order::taken &places, int first, int end)
{
    const source named = source_parse(source_name);
    const int N = records_per_spectrum;
    if (named.kind == no_component || N < 1)
        return std::nullopt;
    // The kinds, and where the records after them begin, of one report.
    const newest_config_block::entry counted = newest_config_block::read();
    const report_order::place after_report = report_order::after(counted);
    const spectrum_block::setting reported = reported_setting(named, counted);
    follow_input_kinds(counted, after_report);
    const spectrum_block::setting gathered_at = block.block_setting();
    // The block gathering and the whole ones the same report drops are told
    // together, counted.
    const bool gathering_went = follow_report(named, reported, after_report);
    const int from = start.first_to_gather(places, first, end);
    if (block.size() == 0 && from < end)
        block_first = places.at(from);
    int taken_end = first;
    if (block.gather(records, from, end, N, taken_end)) {
        waiting.add({block, block_first}, block.block_setting(), places.at(taken_end - 1));
        block.restart();
    }
    const std::optional<decltype(waiting)::dropped_captures> dropped = waiting.settle(reported);
    if (dropped || gathering_went)
        dropped_because = dropped_text(dropped ? dropped->at : gathered_at, reported,
                                       (dropped ? dropped->count : 0) + (gathering_went ? 1 : 0));
    lateness.capture_waits(waiting.waits_for_report());
    write_reported = write_reported || !start.waits_for_kind_report();
    while (auto next = waiting.next()) {
        if (next->at != reported)
            continue;
        drawn_since_start = true;
        dropped_because.clear();
        std::optional<lock_in_math::spectrum_result> spectrum = spectrum_of(next->capture.block, named);
        if (spectrum)
            units_to_draw.push_back(unit_of(named, next->at.input_kind));
        return spectrum;
    }
    return std::nullopt;
}

// Who changed the rate or the kind: the console, where the report after its
// write dropped the blocks.
QString spectrum_ui_manager::dropped_text(const spectrum_block::setting &at, const spectrum_block::setting &reported,
                                          int count) const
{
    const QString went = count > 1 ? QStringLiteral("The last %1 blocks were dropped: ").arg(count)
                                   : QStringLiteral("The last block was dropped: ");
    const bool rate = reported.rate_divider != at.rate_divider;
    if (!write_reported)
        return went + (rate ? QStringLiteral("the console wrote another rate.")
                            : QStringLiteral("the console wrote another input kind (voltage or current)."));
    return went + (rate ? QStringLiteral("the instrument reported another rate.")
                        : QStringLiteral("the instrument reported another input kind (voltage or current)."));
}

std::optional<lock_in_math::spectrum_result> spectrum_ui_manager::spectrum_of(const spectrum_block &whole,
                                                                              const source &named)
{
    const int N = records_per_spectrum;
    const QVector<rxy_measure_info_t> &held = whole.records();
    if (held.size() < N)
        return std::nullopt;
    QVector<double> values(N);
    QVector<double> quadrature(named.kind == xy_component ? N : 0);
    const int d = named.demodulator;
    for (int n = 0; n < N; ++n) {
        const rxy_measure_info_t &record = held.at(n);
        switch (named.kind) {
        case r_component:
            values[n] = record.r[d];
            break;
        case x_component:
            values[n] = record.x[d];
            break;
        case y_component:
            values[n] = record.y[d];
            break;
        case theta_component:
            values[n] = record.theta[d];
            break;
        case xy_component:
            values[n] = record.x[d];
            quadrature[n] = record.y[d];
            break;
        case no_component:
            break;
        }
    }
    const std::optional<double> rate = block_rate_hz(whole);
    if (!rate)
        return std::nullopt;
    const int window = lock_in_math::window_of_panel_position(window_index);
    if (named.kind == xy_component)
        return math.complex_spectrum_magnitude(values, quadrature, N, *rate, window);
    return math.real_spectrum_magnitude(values, unsigned(N), *rate, window);
}

QString spectrum_ui_manager::caption() const
{
    if (!chart_running)
        return QString();
    if (!drawn_since_start && start.waits_for_kind_report())
        return QStringLiteral("Waiting for the instrument's report of the input's new kind (voltage or current).");
    if (lateness.late())
        return report_lateness::late_text();
    if (!drawn_since_start && waiting.waits_for_report())
        return QStringLiteral("Block complete: waiting for the instrument's report of its settings.");
    return dropped_because;
}

spectrum_ui_manager::source spectrum_ui_manager::source_parse(const QString &text)
{
    source named;
    if (text.contains(QLatin1String("X+iY Demod")))
        named.kind = xy_component;
    else if (text.contains(QLatin1String("R Demod")))
        named.kind = r_component;
    else if (text.contains(QLatin1String("X Demod")))
        named.kind = x_component;
    else if (text.contains(QLatin1String("Y Demod")))
        named.kind = y_component;
    else if (text.contains(QLatin1String("Theta Demod")))
        named.kind = theta_component;
    static const QRegularExpression first_number(QStringLiteral("\\d+"));
    const QRegularExpressionMatch number = first_number.match(text);
    bool ok = false;
    const int demodulator = number.hasMatch() ? number.captured().toInt(&ok) : 0;
    // Only a demodulator the records carry names one.
    if (!ok || demodulator < 1 || demodulator > demodulators)
        return {};
    named.demodulator = demodulator - 1;
    if (named.kind == no_component)
        named.demodulator = -1;
    return named;
}

QString spectrum_ui_manager::value_unit() const
{
    if (!drawn_unit.isEmpty())
        return drawn_unit;
    const source named = source_parse(source_name);
    return unit_of(named, reported_setting(named, newest_config_block::read()).input_kind);
}

void spectrum_ui_manager::spectrum_drawn()
{
    if (units_to_draw.empty())
        return;
    drawn_unit = units_to_draw.front();
    units_to_draw.pop_front();
}

QString spectrum_ui_manager::unit_of(const source &named, int input_kind)
{
    if (named.kind == theta_component)
        return degrees;
    return input_kind >= current_input_from ? amperes : volts;
}

void spectrum_ui_manager::graph_units_update(QCPGraph *graph) const
{
    chart_tools::set_graph_units(chart_tools::axis_units(units_of(value_unit())), graph);
}

void spectrum_ui_manager::cursor_readout_update(int cursor_type, const chart_cursors &cursors,
                                                cursor_readout &readout) const
{
    cursor_readout_writer::write(cursor_readout_writer::frequency_axis(value_unit()), cursor_type, cursors, readout);
}

bool spectrum_ui_manager::spectrum_page_save(const QString &user) const
{
    if (!panel)
        return false;
    const QMap<QString, QVariant> page = {
        {QStringLiteral("spectrum_source"), QString::number(panel->wave_source())},
        {QStringLiteral("spectrum_length"), QString::number(panel->sample_length())},
        {QStringLiteral("spectrum_window"), QString::number(panel->fft_window())},
        {QStringLiteral("spectrum_cursor_type"), QString::number(panel->cursor_type())},
        {QStringLiteral("spectrum_cursor_line"), QString::number(panel->cursor_line())},
    };
    return sqlite_instance()->config_page_save(normalize_model(description_copy.model), page_channel, page_app,
                                               page_app, user, page);
}

void spectrum_ui_manager::spectrum_page_load(const QString &user)
{
    if (!panel)
        return;
    panel->apply_page_settings(
        sqlite_instance()->page_load(normalize_model(description_copy.model), page_channel, page_app, page_app, user));
}

// Records per second; nothing for a divider that gives no valid rate.
std::optional<double> spectrum_ui_manager::record_rate_hz(int divider) const
{
    if (divider == 0)
        return std::nullopt;
    const double rate = lock_in_math::divider_to_rate(uint32_t(divider), description_copy.dma_xy_clock.value);
    if (!std::isfinite(rate) || !(rate > 0))
        return std::nullopt;
    return rate;
}

// A configuration block reports a rate some time after the instrument took
// it, so a block can complete at the new rate while the store still holds
// the old one, or the other way round: the stamps decide. Where they agree
// with the store, its exact rate is taken; the stamps round to whole ticks.
std::optional<double> spectrum_ui_manager::block_rate_hz(const spectrum_block &whole) const
{
    const std::optional<double> reported = record_rate_hz(whole.block_setting().rate_divider);
    if (!reported)
        return std::nullopt;
    const std::optional<double> stamped = whole.stamp_rate_hz(description_copy.dds_clock);
    if (!stamped || std::abs(*stamped - *reported) <= rates_agree * *stamped)
        return reported;
    return stamped;
}

// The rate is the store's: a block's stamps tell a rate it was not taken at.
spectrum_block::setting spectrum_ui_manager::reported_setting(const source &named,
                                                              const newest_config_block::entry &counted) const
{
    spectrum_block::setting now;
    store.get_lock_in_parameter(&now.rate_divider, cfg_lock_in_trigger_rate_divider, 0, 0);
    if (const int input = kind_input(named); input >= 0)
        now.input_kind = counted.input_sources[std::size_t(input)];
    return now;
}

int spectrum_ui_manager::owning_input(int demodulator) const
{
    return description_copy.instrument_channels == 1 || demodulator <= last_demodulator_of_input_1 ? 0 : 1;
}

int spectrum_ui_manager::kind_input(const source &named) const
{
    if (named.kind == theta_component || named.kind == no_component)
        return -1;
    return owning_input(named.demodulator);
}
