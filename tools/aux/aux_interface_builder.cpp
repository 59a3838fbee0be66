/*
 * Turns an instrument description into the AUX window's panels and moves values between those
 * panels, the parameter store and the saved settings pages. A rebuild runs in a fixed order:
 * drop_panels, copy_description, the build calls, then refresh_sensitivity_lists, because the
 * channel counts and name lists come from the copied description. After that, readback goes from
 * the store into the panels. Saving also reads the store and not the panels, while loading hands
 * the saved pages to the panels. The panel pointers may be null at any time, so their users test
 * them first.
 */
#include "tools/aux/aux_interface_builder.h"

#include "tools/aux/aux_input.h"
#include "tools/aux/aux_output.h"
#include "tools/aux/aux_source_names.h"
#include "tools/aux/ch_output.h"

#include "model/app_log.h"
#include "model/command_builders.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"

#include <QGridLayout>
#include <QSpacerItem>

#include <algorithm>
#include <limits>

namespace {

using group = output_channel_panel::entry_group;
using kind = output_channel_panel::readback_kind;

// Part of the key under which pages are both saved and loaded; a changed value would no longer
// find the pages saved before.
const QString page_app = QStringLiteral("aux");

// Offsets are set in percent of the 10 V output span; the description gives
// their range in volts of that span.
constexpr double percent_per_volt = 100.0 / 10.0;

// Infinite bounds let a typed value pass any range comparison, so this is also the starting point
// for ranges the description does not give.
component_description unbounded()
{
    component_description range;
    range.min = -std::numeric_limits<double>::infinity();
    range.max = std::numeric_limits<double>::infinity();
    return range;
}

// A range the description leaves out (both bounds 0) holds nothing back.
// `unit`: the unit the field is typed in, which a scaled range changes.
component_description range_of(const value_range &reported, double scale = 1.0, const QString &unit = QString())
{
    component_description range = unbounded();
    // A null unit, the default argument, means the reported unit is kept; a unit passed in
    // replaces it.
    range.unit = unit.isNull() ? reported.unit : unit;
    // With a scale of 10, a reported range of -10 .. 10 becomes -100 .. 100. When the minimum is
    // not below the maximum, the infinite bounds stay in place.
    if (reported.min < reported.max) {
        range.min = reported.min * scale;
        range.max = reported.max * scale;
    }
    return range;
}

component_description names(const QStringList &list)
{
    component_description d;
    d.values = {list};
    return d;
}

// A store read that the instrument has not reported yet gives 0.
template <typename value_type>
value_type stored(const device_state_store &store, int code, int index, int channel_record = 0)
{
    // The zero set here is what an unreported parameter yields. Callers choose the type by the
    // code: int32_t for source and sensitivity, double for voltage, expand and offset.
    value_type value = 0;
    store.get_lock_in_parameter(&value, code, index, channel_record);
    return value;
}

} // namespace

// The codes are given by position as source, sensitivity, voltage, expand and offset. The order
// has to agree with the fields of store_codes, or readback and saving would mix up the settings.
const aux_interface_builder::store_codes aux_interface_builder::aux_codes = {
    cfg_lock_in_aux_out_source, cfg_lock_in_aux_out_sensitivity, cfg_lock_in_aux_out_voltage,
    cfg_lock_in_aux_out_expand, cfg_lock_in_aux_out_offset};
const aux_interface_builder::store_codes aux_interface_builder::ch_codes = {
    cfg_lock_in_ch_out_source, cfg_lock_in_ch_out_sensitivity, cfg_lock_in_ch_out_voltage,
    cfg_lock_in_ch_out_expand, cfg_lock_in_ch_out_offset};

// Removes the panels of the previous build, and does nothing on a first build, when the pointers
// are still null. The panels are deleted later from the event loop, because a signal from one of
// them may still be on the call stack.
void aux_interface_builder::drop_panels(QGridLayout *outputs_layout)
{
    for (QWidget *panel : {static_cast<QWidget *>(input_panel), static_cast<QWidget *>(aux_panel),
                           static_cast<QWidget *>(ch_panel)}) {
        if (!panel)
            continue;
        // Nothing from a panel on its way out reaches the instrument.
        QObject::disconnect(panel, nullptr, nullptr, nullptr);
        if (outputs_layout)
            outputs_layout->removeWidget(panel);
        // Hidden at once, since the old panel exists until the event loop deletes it and would
        // otherwise show beside its successor.
        panel->hide();
        panel->deleteLater();
    }
    // Cleared now rather than when the deletion happens, so that readback arriving in between
    // finds null and not a panel on its way out.
    input_panel.clear();
    aux_panel.clear();
    ch_panel.clear();
    // removeItem takes the spacer out of the layout without deleting it, so ownership returns here
    // and the delete below is needed.
    if (outputs_spacer && outputs_layout)
        outputs_layout->removeItem(outputs_spacer);
    delete outputs_spacer;
    outputs_spacer = nullptr;
}

// Takes a private copy of the description, so the panels, lists and channel counts keep agreeing
// with each other until the next rebuild. Returns false when there is nothing to build.
bool aux_interface_builder::copy_description()
{
    description = instrument_description_copy(instrument_description_instance());
    // Remembered so that save_pages can tell whether the instrument has reported anything since
    // this build.
    built_time_stamp = stored_time_stamp();
    if (description.aux.channels == 0) {
        // Without AUX outputs the CH count is set to 0 as well, even if the description lists CH
        // outputs, so the channel loops and save_pages have nothing to do.
        aux_channels = ch_channels = 0;
        return false;
    }
    // Limits the counts to what the window supports, whatever the instrument reports.
    aux_channels = std::min<int>(description.aux.channels, max_aux_channels);
    ch_channels = std::min<int>(description.ch_out.channels, max_ch_channels);
    return true;
}

void aux_interface_builder::build_aux_input_panel(QLayout *layout, QWidget *container)
{
    QVector<component_entry> entries(aux_input::rows);
    // With 2 AUX channels, rows 0 and 1 are flagged and rows 2 and 3 are not, which hides them in
    // the panel. The flags follow the AUX output channel count.
    for (int channel = 0; channel < aux_input::rows; ++channel)
        entries[channel].flag = channel < aux_channels;
    auto *panel = new aux_input(container, entries);
    // Without a layout the panel simply remains a child of the container, at the position and size
    // it gave itself.
    if (layout)
        layout->addWidget(panel);
    // A child added to a window that is already visible stays hidden until it is shown.
    panel->show();
    input_panel = panel;
}

// Builds the flat table an output panel is constructed from, with one entry for each pair of
// setting group and row. entry_index turns the pair into a position, so the table and the panel
// must use the same row count. Entries for rows beyond the channel count are left at their
// defaults, without the flag.
output_channel_panel::description_record aux_interface_builder::output_record(const aux_description &section,
                                                                              int rows, int channels) const
{
    output_channel_panel::description_record record(output_channel_panel::group_count * rows);
    const auto at = [&](int g, int channel) -> component_entry & {
        return record[output_channel_panel::entry_index(g, channel, rows)];
    };
    for (int channel = 0; channel < std::min(rows, channels); ++channel) {
        for (int g = 0; g < output_channel_panel::group_count; ++g)
            at(g, channel).flag = true;
        at(group::source_group, channel).description = names(section.output_source);
        // A provisional list, chosen as if the DC source were selected; refresh_sensitivity_lists
        // replaces it according to the panel's actual source.
        at(group::sensitivity_group, channel).description =
            names(sensitivity_list(section, aux_source_names::dc_number));
        at(group::dc_output_group, channel).description = unbounded();
        at(group::dc_output_group, channel).description.unit = QStringLiteral("V");
        at(group::expand_group, channel).description = range_of(section.expand);
        // An offset the description gives in volts is typed in percent.
        const bool volts = section.offset.unit == QLatin1String("V");
        // An offset of -10 V .. +10 V is offered as -100 % .. +100 %. An offset in another unit
        // keeps its numbers and its unit.
        at(group::offset_group, channel).description =
            range_of(section.offset, volts ? percent_per_volt : 1.0, volts ? QStringLiteral("%") : QString());
    }
    return record;
}

void aux_interface_builder::build_aux_output_panel(QGridLayout *layout, QWidget *container)
{
    auto *panel = new aux_output(container, output_record(description.aux, aux_output::rows, aux_channels));
    layout->addWidget(panel, 0, 0);
    panel->show();
    aux_panel = panel;
}

void aux_interface_builder::build_ch_output_panel(QGridLayout *layout, QWidget *container)
{
    // Leaves ch_panel and outputs_spacer null, which the other methods and the next drop_panels
    // allow for.
    if (ch_channels == 0)
        return;
    auto *panel = new ch_output(container, output_record(description.ch_out, ch_output::rows, ch_channels));
    layout->addWidget(panel, 1, 0);
    panel->show();
    ch_panel = panel;
    // An expanding row below both panels, which keeps them at the top of the column. The pointer
    // is kept so that drop_panels can remove and delete it.
    outputs_spacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    layout->addItem(outputs_spacer, 2, 0);
}

// A channel outside the record's AUX inputs gives 0 rather than reading past the array.
double aux_interface_builder::aux_input_value(int channel, const rxy_measure_info_t &record)
{
    return channel >= 0 && channel < aux_source_names::aux_inputs ? record.aux_in[channel] : 0;
}

// The measured value follows the source selected in the panel at this moment. Without a panel the
// DC source is assumed.
double aux_interface_builder::source_value(int channel, const rxy_measure_info_t &record) const
{
    const int number = aux_panel ? aux_panel->source_number(channel) : aux_source_names::dc_number;
    return aux_source_names::measured_value(number, record);
}

double aux_interface_builder::ch_source_value(int channel, const rxy_measure_info_t &record) const
{
    const int number = ch_panel ? ch_panel->source_number(channel) : aux_source_names::dc_number;
    return aux_source_names::measured_value(number, record);
}

// Returns false for a source that is not tied to a signal input, in which case sensitivity_list
// falls back to the voltage list.
bool aux_interface_builder::input_of_source(int number, int *input) const
{
    return aux_source_names::input_of_source(number, description.instrument_channels, input);
}

// The list depends on what the source's signal input measures: an input source stored as 1 selects
// the voltage list, and 2 selects the current list. An input not reported yet reads as 0 and so
// also counts as voltage.
QStringList aux_interface_builder::sensitivity_list(const aux_description &section, int number) const
{
    int input = 0;
    if (!input_of_source(number, &input))
        return section.sensitivity_v;
    // Input sources 2 and above ("I") measure a current.
    return stored<int32_t>(store, cfg_lock_in_input_source, 0, input) > 1 ? section.sensitivity_i
                                                                           : section.sensitivity_v;
}

QStringList aux_interface_builder::aux_sensitivity_list(int number) const
{
    return sensitivity_list(description.aux, number);
}

QStringList aux_interface_builder::ch_sensitivity_list(int number) const
{
    return sensitivity_list(description.ch_out, number);
}

// The source is read from the panel and not from the store, so a source the user has just picked
// takes effect here before the instrument reports it back.
void aux_interface_builder::refresh_sensitivity_list(output_channel_panel *panel, const aux_description &section,
                                                     int channel)
{
    if (panel)
        panel->replace_sensitivity_list(sensitivity_list(section, panel->source_number(channel)), channel);
}

void aux_interface_builder::refresh_aux_sensitivity_list(int channel)
{
    refresh_sensitivity_list(aux_panel, description.aux, channel);
}

void aux_interface_builder::refresh_ch_sensitivity_list(int channel)
{
    refresh_sensitivity_list(ch_panel, description.ch_out, channel);
}

void aux_interface_builder::refresh_sensitivity_lists()
{
    for (int channel = 0; channel < aux_channels; ++channel)
        refresh_aux_sensitivity_list(channel);
    for (int channel = 0; channel < ch_channels; ++channel)
        refresh_ch_sensitivity_list(channel);
}

void aux_interface_builder::show_aux_input_value(double value, int channel)
{
    // Values are delivered through a queue, so one can arrive after the panels were dropped; it is
    // then ignored.
    if (input_panel)
        input_panel->display_input_value(value, quint16(channel));
}

// Copies one channel's settings from the store into its panel. The order matters: the source
// decides the sensitivity list, and the stored sensitivity is a number that has to be applied to
// the matching list.
void aux_interface_builder::push_readback(output_channel_panel *panel, const store_codes &codes, double display,
                                          int channel)
{
    if (!panel)
        return;
    panel->readback_parameter_value(stored<int32_t>(store, codes.source, channel), kind::source_kind, channel);
    // The panel pointer tells which section of the description supplies the lists.
    refresh_sensitivity_list(panel, panel == aux_panel ? description.aux : description.ch_out, channel);
    panel->readback_parameter_value(stored<double>(store, codes.voltage, channel), kind::dc_output_kind, channel);
    panel->readback_parameter_value(stored<double>(store, codes.expand, channel), kind::expand_kind, channel);
    panel->readback_parameter_value(stored<double>(store, codes.offset, channel), kind::offset_kind, channel);
    // Applied after the list has been replaced; earlier, the number would select an entry of the
    // previous source's list.
    panel->readback_parameter_value(stored<int32_t>(store, codes.sensitivity, channel), kind::sensitivity_kind,
                                    channel);
    // The measured value was worked out when the tick emitted it, whereas the settings above are
    // read from the store now.
    panel->readback_parameter_value(display, kind::source_value_kind, channel);
}

void aux_interface_builder::push_aux_output_readback(double display, int channel)
{
    push_readback(aux_panel, aux_codes, display, channel);
}

void aux_interface_builder::push_ch_output_readback(double display, int channel)
{
    push_readback(ch_panel, ch_codes, display, channel);
}

// The record starts out zeroed, so a store without a measurement yields 0.
quint64 aux_interface_builder::stored_time_stamp() const
{
    rxy_measure_info_t record{};
    store.get_lock_in_parameter(&record, cfg_lock_in_measure_record, 0, 0);
    return record.timestamp;
}

// Writes the settings of the AUX and CH outputs as pages for the user. Returns true when there are
// no channels, since nothing was left unsaved, and false when the save was refused or a page
// failed.
bool aux_interface_builder::save_pages(const QString &user)
{
    if (aux_channels == 0 && ch_channels == 0)
        return true;
    // An unchanged time stamp means no measurement has come in since the build. Unreported
    // settings read as 0, so saving now could replace the user's good pages with zeros.
    if (stored_time_stamp() == built_time_stamp) {
        log_info(QStringLiteral("AUX settings pages of user \"%1\" not saved: no settings reported by the "
                                "instrument since the window was built").arg(user));
        return false;
    }
    const QString family = normalize_model(description.model);
    // Both calls run before their results are combined; joined directly with &&, a failed AUX page
    // would keep the CH pages from being saved.
    const bool aux_saved = save_output_pages(family, aux_output::output_figures, aux_codes, aux_channels, user);
    const bool ch_saved = save_output_pages(family, ch_output::output_figures, ch_codes, ch_channels, user);
    return aux_saved && ch_saved;
}

// Saves one page per channel, holding numbers as text under keys made from the panel's key stem
// and the setting's name. The values come from the store, so a page records what the instrument
// reported and not what is typed in a field.
bool aux_interface_builder::save_output_pages(const QString &family, const output_panel_figures &figures,
                                              const store_codes &codes, int channels, const QString &user)
{
    const QString function = QString::fromLatin1(figures.page_function);
    const QString key_stem = QString::fromLatin1(figures.page_key_stem);
    bool all_saved = true;
    for (int channel = 0; channel < channels; ++channel) {
        QMap<QString, QVariant> page;
        page.insert(key_stem + QStringLiteral("source"),
                    QString::number(stored<int32_t>(store, codes.source, channel)));
        page.insert(key_stem + QStringLiteral("sensitivity"),
                    QString::number(stored<int32_t>(store, codes.sensitivity, channel)));
        const std::pair<const char *, int> reals[] = {
            {"voltage", codes.voltage}, {"offset", codes.offset}, {"expand", codes.expand}};
        for (const auto &[key, code] : reals) {
            // A value that is no number is left out rather than saved.
            const QString text = command_real_text(stored<double>(store, code, channel));
            if (!text.isEmpty())
                page.insert(key_stem + QString::fromLatin1(key), text);
        }
        if (!sqlite_instance()->config_page_save(family, QString::number(channel), page_app, function, user, page)) {
            log_warn(QStringLiteral("AUX settings page %1/%2 channel %3 of user \"%4\" could not be saved")
                         .arg(page_app, function)
                         .arg(channel)
                         .arg(user));
            // A failed page is noted but does not stop the loop, so the remaining channels are
            // still saved.
            all_saved = false;
        }
    }
    return all_saved;
}

// Uses the same model family, page figures and channel counts as save_pages, so the lookup keys
// match those used for saving. The settings go to the panels, and the store is not touched.
void aux_interface_builder::load_pages(const QString &user)
{
    const QString family = normalize_model(description.model);
    load_output_pages(family, aux_panel, aux_output::output_figures, aux_channels, user);
    load_output_pages(family, ch_panel, ch_output::output_figures, ch_channels, user);
}

void aux_interface_builder::load_output_pages(const QString &family, output_channel_panel *panel,
                                              const output_panel_figures &figures, int channels,
                                              const QString &user)
{
    const QString function = QString::fromLatin1(figures.page_function);
    for (int channel = 0; channel < channels; ++channel) {
        const QMap<QString, QString> page =
            sqlite_instance()->page_load(family, QString::number(channel), page_app, function, user);
        // The panel may be null, for example after drop_panels; the page is then read but not
        // applied.
        if (panel)
            panel->apply_page_settings(page, channel);
    }
}
