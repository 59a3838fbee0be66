/*
 * Links the stored oscilloscope settings, the side panel and the database pages for the window.
 * description_update takes a copy of the instrument description, on which the panel's options, the
 * sample rates and the page key rest, so it has to run before osci_menu_create. Settings are not
 * cached here: getters and setters go to the store. While there is no panel, the methods that act
 * on it do nothing or return an empty result. The static functions draw and label from their
 * arguments alone.
 */
#include "tools/oscilloscope/oscilloscope_ui_manager.h"

#include "tools/analyser/analyser_input_kind.h"
#include "tools/analyser/cursor_readout_writer.h"
#include "tools/analyser/raw_sample_rate.h"
#include "tools/oscilloscope/measure_menu.h"
#include "tools/oscilloscope/osci_menu.h"
#include "tools/oscilloscope/oscilloscope_trigger.h"

#include "model/command_builders.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_component_tools.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using chart_tools = lock_in_chart_tools;

// This text is part of the key for both saving and loading pages, so changing it would leave pages
// saved earlier unfound.
const QString page_app = QStringLiteral("oscillsocpe");
const QString page_channel = QStringLiteral("0");
constexpr int volts_units = 0;
constexpr int amperes_units = 1;

// The software trigger compares samples with its level: a level beyond what
// any input of the instrument carries (its largest range, or the AUX
// inputs' bounds) would never trigger.
component_description trigger_level_range(const instrument_description &d)
{
    // The limits are symmetric around zero and use the largest magnitude found. Input ranges up to
    // 10 with AUX bounds of -12 and 12 give -12 to 12. Voltage and current ranges are compared as
    // plain numbers, and a text that does not parse counts as 0.
    double largest = 0;
    for (const signal_input_description &input : d.lock_in.signal_inputs) {
        for (const QStringList &ranges : {input.range_v, input.range_i}) {
            for (const QString &range : ranges)
                largest = std::max(largest, std::abs(lock_in_component_tools::parse_prefixed_number(range).value_or(0)));
        }
    }
    for (const double bound : {d.aux.input_range.min, d.aux.input_range.max}) {
        // An infinite bound would swallow the finite ranges, so it is left out.
        if (std::isfinite(bound))
            largest = std::max(largest, std::abs(bound));
    }
    component_description level;
    // When no usable range was found the level stays unbounded, because limits of zero would
    // permit no other level.
    level.min = largest > 0 ? -largest : -std::numeric_limits<double>::infinity();
    level.max = largest > 0 ? largest : std::numeric_limits<double>::infinity();
    level.unit = QStringLiteral("V");
    return level;
}

} // namespace

oscilloscope_ui_manager::oscilloscope_ui_manager(QObject *parent) : QObject(parent) {}

bool oscilloscope_ui_manager::description_update()
{
    // The copy is replaced even when the result is false, so description() then returns the
    // unusable one. A description without trigger sources is refused, as the panel would have no
    // source to offer.
    description_copy = instrument_description_copy(instrument_description_instance());
    return description_copy.valid && !description_copy.scope.trigger_source.isEmpty();
}

void oscilloscope_ui_manager::osci_menu_create(QWidget *container)
{
    // A panel that is already there is not removed here; the caller runs osci_menu_destroy first.
    osci_menu::description_record record;
    record.adc_clock_hz = description_copy.dma_adc_clock.value;
    record.level_range = trigger_level_range(description_copy);
    record.options = {description_copy.scope.sample_rate_h, description_copy.scope.sample_rate_l,
                      description_copy.scope.sample_length, description_copy.scope.trigger_source};
    panel = new osci_menu(container, record);
    if (container->layout())
        container->layout()->addWidget(panel);
    // Qt does not show a child that is added to an already visible parent, so the panel is shown
    // explicitly.
    panel->show();
}

void oscilloscope_ui_manager::osci_menu_destroy()
{
    // Deletion waits for the event loop, so a panel that is still handling a signal can finish.
    // The pointer is cleared at once, and later calls no longer reach the old panel.
    if (panel)
        panel->deleteLater();
    panel = nullptr;
}

osci_menu *oscilloscope_ui_manager::menu() const
{
    return panel;
}

void oscilloscope_ui_manager::osci_menu_page_switch(int page)
{
    if (panel)
        panel->set_function_page(page);
}

void oscilloscope_ui_manager::osci_menu_status_flush()
{
    if (!panel)
        return;
    // The source before its divider: see frequency_spectrum_ui_manager.
    const int source = scope_value(cfg_scope_source);
    panel->readback_parameter_value(source, osci_menu::readback_source);
    panel->readback_parameter_value(scope_value(cfg_scope_rate_divider), osci_menu::readback_rate_divider);
    panel->readback_parameter_value(scope_value(cfg_scope_length), osci_menu::readback_length);
    panel->readback_parameter_value(scope_value(cfg_scope_trigger_edge), osci_menu::readback_edge);
    panel->readback_parameter_value(trigger_level(), osci_menu::readback_level);
    // The result is empty when the source has no input kind setting to report, and the panel's
    // input kind is then left as it is.
    const std::optional<int> input_kind = analyser_input_kind::input_source_setting(
        description_copy.scope.trigger_source, source, description_copy.instrument_channels, store);
    if (input_kind)
        panel->readback_parameter_value(*input_kind, osci_menu::readback_input_kind);
}

void oscilloscope_ui_manager::measure_values_show(QList<QPair<QVariant, QString>> values)
{
    if (panel)
        panel->show_measure_values(values);
}

void oscilloscope_ui_manager::save_path_show(const QString &path)
{
    if (panel)
        panel->set_parameter_value(path, osci_menu::save_path_kind);
}

void oscilloscope_ui_manager::measure_menu_open(QWidget *dialog_parent)
{
    // The dialog needs a parent to be owned by and centred on.
    if (!dialog_parent)
        return;
    auto *dialog = new measure_menu(dialog_parent);
    // The chosen kind comes back through this signal, so nothing is returned to the caller.
    connect(dialog, &measure_menu::measure_menu_mode_signal_send, this,
            &oscilloscope_ui_manager::new_create_measure_monitor_slot);
    lock_in_component_tools::show_centered(dialog, dialog_parent);
}

int oscilloscope_ui_manager::scope_value(int code) const
{
    // The zero is what the caller gets if the store writes nothing. Integer settings pass through
    // the store as int32_t and the level as double, so a code has to be read with the type it was
    // written with.
    int32_t value = 0;
    store.get_oscilloscope_parameter(&value, code, 0);
    return value;
}

double oscilloscope_ui_manager::trigger_level() const
{
    double value = 0;
    store.get_oscilloscope_parameter(&value, cfg_scope_trigger_level, 0);
    return value;
}

void oscilloscope_ui_manager::set_scope_value(int code, int value)
{
    const int32_t stored = value;
    store.set_oscilloscope_parameter(&stored, code, 0);
}

void oscilloscope_ui_manager::set_trigger_level(double level)
{
    store.set_oscilloscope_parameter(&level, cfg_scope_trigger_level, 0);
}

bool oscilloscope_ui_manager::measurements_in_amperes() const
{
    // This follows the source stored now, whereas the window's current_input follows the capture
    // on the chart.
    return analyser_input_kind::index_is_current_input(scope_value(cfg_scope_source),
                                                       description_copy.instrument_channels, store);
}

void oscilloscope_ui_manager::graph_units_update(bool current, QCPGraph *graph)
{
    chart_tools::set_graph_units(chart_tools::axis_units(current ? amperes_units : volts_units), graph);
}

std::optional<double> oscilloscope_ui_manager::sample_interval(int divider) const
{
    // The result is empty when the ADC clock and the divider give no valid rate, so callers must
    // test it before they build a time axis.
    return raw_sample_rate::interval_s(description_copy.dma_adc_clock.value, divider);
}

std::optional<double> oscilloscope_ui_manager::sample_rate(int divider) const
{
    return raw_sample_rate::rate_hz(description_copy.dma_adc_clock.value, divider);
}

scope_measurements::measurement_list oscilloscope_ui_manager::scope_measure_compute(
    int divider, int edge, bool current, const QVector<double> &capture) const
{
    if (!panel)
        return {};
    // The panel's own list decides which kinds are measured. The sample rate may be empty and is
    // passed on as such, so the other measurements need not wait for it here.
    return scope_measurements::compute(panel->measure_unit_kinds(), capture, sample_rate(divider), edge, current);
}

void oscilloscope_ui_manager::trigger_window_extract(const QVector<double> &capture, double level, int length,
                                                     double dt, int edge, chart_context *context)
{
    // With 1000 samples, a length of 1000 and a trigger at sample 600, the window starts at 350,
    // holds 500 samples and begins at -250 x dt, which puts sample 600 at time 0. A result of -1
    // still draws, from sample 0.
    const int trigger = oscilloscope_trigger::software_trigger_search(capture, level, edge);
    const oscilloscope_trigger::displayed_window shown =
        oscilloscope_trigger::window_around(trigger, capture.size(), length, dt);
    chart_tools::plot_evenly_spaced(capture.mid(shown.start, shown.count), shown.first_key_s, dt, 0, context);
    // The ranges are fitted after plotting so that they cover the new samples.
    chart_tools::auto_range(context);
}

void oscilloscope_ui_manager::cursor_readout_update(bool current, int cursor_type, const chart_cursors &cursors,
                                                    cursor_readout &readout)
{
    cursor_readout_writer::write(cursor_readout_writer::time_axis(current), cursor_type, cursors, readout);
}

bool oscilloscope_ui_manager::scope_page_save(const QString &user) const
{
    // Values are stored as text. The keys are what a saved page is read by, so they have to stay
    // the same for pages saved earlier.
    QMap<QString, QVariant> page = {
        {QStringLiteral("oscillscope_source"), QString::number(scope_value(cfg_scope_source))},
        {QStringLiteral("oscillscope_rate"), QString::number(scope_value(cfg_scope_rate_divider))},
        {QStringLiteral("oscillscope_length"), QString::number(scope_value(cfg_scope_length))},
        {QStringLiteral("oscillscope_edge"), QString::number(scope_value(cfg_scope_trigger_edge))},
        {QStringLiteral("oscillscope_cursor_type"), QString::number(scope_value(cfg_scope_cursor_type))},
        {QStringLiteral("oscillscope_cursor_line"), QString::number(scope_value(cfg_scope_cursor_line))},
    };
    // A level that is no number keeps the page's previous one.
    const double level = trigger_level();
    if (std::isfinite(level))
        page.insert(QStringLiteral("oscillscope_level"), command_real_text(level));
    // The model name is normalized here and in scope_page_load alike, so both arrive at the same
    // page for an instrument.
    return sqlite_instance()->config_page_save(normalize_model(description_copy.model), page_channel, page_app,
                                               page_app, user, page);
}

QString oscilloscope_ui_manager::scope_page_load(const QString &user)
{
    if (!panel)
        return QString();
    // The panel applies the page and returns the resulting command text, which the window sends
    // on; without a panel there is no text.
    return panel->apply_page_settings(
        sqlite_instance()->page_load(normalize_model(description_copy.model), page_channel, page_app, page_app, user));
}

void oscilloscope_ui_manager::new_create_measure_monitor_slot(int measure_mode)
{
    // The panel is looked up when the choice arrives, so a dialog left open across a rebuild adds
    // its tile to the new panel.
    if (panel)
        panel->add_measure_unit(measure_mode);
}
