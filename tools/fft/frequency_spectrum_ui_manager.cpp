/*
 * Holds the data side of the FFT window: a private copy of the instrument description, the
 * parameter values in the store, and the side panel built from that description.
 * description_update() has to succeed before fft_menu_create(), because the panel's clock and
 * option lists, and later the spectrum's rate, come from the copy. Flushing shows the store's
 * values in the panel and saving writes them to a settings page, while loading hands a page to the
 * panel and returns the resulting commands. Calls on a missing panel do nothing.
 */
#include "tools/fft/frequency_spectrum_ui_manager.h"

#include "tools/analyser/analyser_input_kind.h"
#include "tools/analyser/cursor_readout_writer.h"
#include "tools/analyser/raw_sample_rate.h"
#include "tools/fft/fft_menu.h"

#include "model/sqlite.h"
#include "model/sys_config_types.h"
#include "toolkit/lock_in_chart_tools.h"

#include <QLayout>
#include <QWidget>

namespace {

using chart_tools = lock_in_chart_tools;

const QString page_app = QStringLiteral("fft");
const QString page_channel = QStringLiteral("0");
// Axis unit codes for lock_in_chart_tools::axis_units(); the window creates its chart with 9 as
// well, so both places have to agree.
constexpr int dbv_units = 9;
constexpr int dba_units = 10;

} // namespace

frequency_spectrum_ui_manager::frequency_spectrum_ui_manager(QObject *parent) : QObject(parent) {}

bool frequency_spectrum_ui_manager::description_update()
{
    description_copy = instrument_description_copy(instrument_description_instance());
    // The old copy is already replaced when this returns false, so description() then gives the
    // rejected one.
    return description_copy.valid && !description_copy.scope.trigger_source.isEmpty();
}

void frequency_spectrum_ui_manager::fft_menu_create(QWidget *container)
{
    fft_menu::panel_description record;
    record.adc_clock_hz = description_copy.dma_adc_clock.value;
    record.options = {description_copy.scope.sample_rate_h, description_copy.scope.sample_rate_l,
                      description_copy.scope.sample_length, description_copy.scope.trigger_source};
    panel = new fft_menu(container, record);
    if (container->layout())
        container->layout()->addWidget(panel);
    panel->show();
}

void frequency_spectrum_ui_manager::fft_menu_destroy()
{
    // Deletion waits for the event loop, so a panel that is still handling its own signal can
    // finish. The pointer is cleared at once, and menu() returns null until the next create.
    if (panel)
        panel->deleteLater();
    panel = nullptr;
}

fft_menu *frequency_spectrum_ui_manager::menu() const
{
    return panel;
}

void frequency_spectrum_ui_manager::fft_menu_page_switch(int page)
{
    if (panel)
        panel->set_function_page(page);
}

void frequency_spectrum_ui_manager::fft_menu_status_flush()
{
    if (!panel)
        return;
    // The source before its divider, as the Scope offers them: a source and
    // a divider reported together are shown in the source's rate list, and
    // the divider is remembered as that list's.
    const int source = fft_value(cfg_fft_source);
    panel->readback_parameter_value(source, fft_menu::readback_source);
    panel->readback_parameter_value(fft_value(cfg_fft_rate_divider), fft_menu::readback_rate_divider);
    panel->readback_parameter_value(fft_value(cfg_fft_length), fft_menu::readback_length);
    panel->readback_parameter_value(fft_value(cfg_fft_window), fft_menu::readback_window);
    // The kind depends on the source read above; when there is no result for it, the panel keeps
    // the kind it shows.
    const std::optional<int> input_kind = analyser_input_kind::input_source_setting(
        description_copy.scope.trigger_source, source, description_copy.instrument_channels, store);
    if (input_kind)
        panel->readback_parameter_value(*input_kind, fft_menu::readback_input_kind);
}

void frequency_spectrum_ui_manager::save_path_show(const QString &path)
{
    if (panel)
        panel->set_parameter_value(path, fft_menu::save_path_kind);
}

int frequency_spectrum_ui_manager::fft_value(int code) const
{
    // Stays 0 if the store writes nothing for this code.
    int32_t value = 0;
    store.get_fft_parameter(&value, code);
    return value;
}

void frequency_spectrum_ui_manager::set_fft_value(int code, int value)
{
    const int32_t stored = value;
    store.set_fft_parameter(&stored, code);
}

void frequency_spectrum_ui_manager::graph_units_update(bool current, QCPGraph *graph)
{
    chart_tools::set_graph_units(chart_tools::axis_units(current ? dba_units : dbv_units), graph);
}

std::optional<lock_in_math::spectrum_result> frequency_spectrum_ui_manager::fft_compute(
    const QVector<double> &samples, int N, int divider, int window_position) const
{
    const std::optional<double> rate = raw_sample_rate::rate_hz(description_copy.dma_adc_clock.value, divider);
    // N is tested first because a negative value would turn into a huge length in the unsigned
    // conversion below. The window passes the capture's own size, so there the whole block is
    // transformed.
    if (N < 1 || samples.size() < N || !rate)
        return std::nullopt;
    return math.real_spectrum_db(samples, unsigned(N), *rate, lock_in_math::window_of_panel_position(window_position));
}

void frequency_spectrum_ui_manager::cursor_readout_update(bool current, int cursor_type, const chart_cursors &cursors,
                                                          cursor_readout &readout)
{
    cursor_readout_writer::write(cursor_readout_writer::decibel_axis(current), cursor_type, cursors, readout);
}

bool frequency_spectrum_ui_manager::fft_page_save(const QString &user) const
{
    const QMap<QString, QVariant> page = {
        {QStringLiteral("fft_source"), QString::number(fft_value(cfg_fft_source))},
        {QStringLiteral("fft_rate"), QString::number(fft_value(cfg_fft_rate_divider))},
        {QStringLiteral("fft_length"), QString::number(fft_value(cfg_fft_length))},
        {QStringLiteral("fft_window"), QString::number(fft_value(cfg_fft_window))},
        {QStringLiteral("fft_cursor_type"), QString::number(fft_value(cfg_fft_cursor_type))},
        {QStringLiteral("fft_cursor_line"), QString::number(fft_value(cfg_fft_cursor_line))},
    };
    // Model, channel and page name form the key here and in fft_page_load(); a change to one side
    // alone would leave saved pages unfound.
    return sqlite_instance()->config_page_save(normalize_model(description_copy.model), page_channel, page_app,
                                               page_app, user, page);
}

QString frequency_spectrum_ui_manager::fft_page_load(const QString &user)
{
    // The commands come from the panel, so without one the page is not even read.
    if (!panel)
        return QString();
    return panel->apply_page_settings(
        sqlite_instance()->page_load(normalize_model(description_copy.model), page_channel, page_app, page_app, user));
}
