/*
 * Ties the demodulator rows' widgets to the row engine reached through rows(), and builds the
 * command text that sets up three demodulators for a modulation mode. The engine is started on the
 * entries behind the head of the panel description, and the PM preset reads frequency, limits and
 * source names back from it. The time-constant display type goes both ways: from the combo box out
 * as a signal, and from outside into the box without a new signal.
 */
#include "tools/modulation/demod_list.h"

#include "tools/modulation/demod_list_form.h"
#include "tools/modulation/modulation_commands.h"
#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_notes.h"

#include "model/command_builders.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

using commands = modulation_commands;
using engine = demod_row_engine;

constexpr int pm_mode = 2;
constexpr int code_signal_source = 15;
constexpr int code_time_constant = 16;
constexpr int code_slope = 17;
constexpr int mode_entry = 1;

} // namespace

demod_list::demod_list(QWidget *parent, const panel_description &panel, unsigned channel, bool dual) :
    demod_rows_panel(parent),
    form(modulation_form_tools::built<demod_list_form>(this)),
    description(panel),
    dual_channel(dual)
{
    start_rows(description.entries.data() + head_entries, panel.demodulator_count, channel, engine::rows);
    description.entries[mode_entry].value = 0;
    update_rows();
    connect(form->demod_phase_button_all, &QPushButton::clicked, this, &demod_list::auto_phase_button_handle_slot);
    connect(form->demod_filter_button_all, &QPushButton::clicked, this, &demod_list::auto_filter_button_handle_slot);
    connect(form->time_constant_type_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &demod_list::on_time_constant_type_combobox_currentIndexChanged);
    load_help_notes();
}

demod_list::~demod_list()
{
    // Done before the delete because slots such as time_constant_type_change_slot() go through
    // form, which is dangling afterwards.
    modulation_form_tools::silence_children(this);
    delete form;
}

// A row shows its demodulator's number; a row the description leaves out,
// or whose demodulator the instrument lacks, is hidden.
void demod_list::update_rows()
{
    for (int row = 0; row < engine::rows; ++row) {
        const std::optional<quint16> demodulator = rows().demodulator(row);
        // Demodulators are counted from 0 inside and from 1 on screen: index 0 reads "1".
        form->demod_channe_labels[std::size_t(row)]->setText(demodulator ? QString::number(*demodulator + 1)
                                                                         : QStringLiteral("-"));
        form->demod_widgets[std::size_t(row)]->setVisible(rows().row_present(row) && demodulator);
    }
}

// --- mode presets ---

void demod_list::modem_demod_configure_slot(uint modem_mode)
{
    // Mode 2 gets the PM preset; every other value, 0 included, gets the side-band one.
    send(modem_mode == pm_mode ? pm_preset() : side_band_preset());
}

// PM: the first demodulator follows the carrier with a slow eighth-order
// filter, its phase output feeds the second, which follows the modulation
// reference; the third follows the carrier as well.
QString demod_list::pm_preset() const
{
    const std::optional<quint16> d1 = rows().demodulator(0);
    const std::optional<quint16> d2 = rows().demodulator(1);
    const std::optional<quint16> d3 = rows().demodulator(2);
    // Only channel index 1 of a dual-channel panel gives "1"; a single-channel panel gives "0"
    // even for that index.
    const QString s = QString::number(dual_channel && rows().channel() == 1 ? 1 : 0);
    QStringList text;
    // A time constant of 0.04 / f1 needs a known frequency of the first demodulator.
    const double f1 = rows().entry(engine::frequency_kind, 0).value;
    // Zero would divide to infinity and end up as the longest time constant, so an unusable
    // frequency leaves this one command out and the rest of the preset still goes.
    if (std::isfinite(f1) && f1 > 0) {
        const component_description &limits = rows().entry(engine::time_constant_kind, 0).description;
        // At 1000 Hz this is 0.04 / 1000 = 0.00004 s, then raised to min or lowered to max if
        // outside the limits.
        const double seconds = std::min(std::max(0.04 / f1, limits.min), limits.max);
        text << commands::demodulator(code_time_constant, d1, {command_real_text(seconds)});
    }
    text << commands::demodulator(code_time_constant, d2, {QStringLiteral("0.1")})
         << commands::demodulator(code_time_constant, d3, {QStringLiteral("0.1")})
         << commands::demodulator(code_slope, d1, {QStringLiteral("7")})
         << commands::demodulator(code_slope, d2, {QStringLiteral("2")})
         << commands::demodulator(code_slope, d3, {QStringLiteral("2")})
         << commands::demodulator(code_signal_source, d1, {s}) << commands::demodulator(code_signal_source, d3, {s});
    // The source number sent is the name's position in the first row's list: for d1 = 0 the name
    // is "Demod1 Theta", and at position 4 the command carries 4. If the name is not listed, no
    // source command goes to the second demodulator.
    if (d1) {
        const QStringList sources = rows().entry(engine::signal_source_kind, 0).description.values.value(0);
        const int theta = sources.indexOf(QStringLiteral("Demod%1 Theta").arg(*d1 + 1));
        if (theta >= 0)
            text << commands::demodulator(code_signal_source, d2, {QString::number(theta)});
    }
    return commands::join(text, true);
}

// AM and FM: all three take the channel's input; the first and third follow
// the channel's upper and lower frequency combinations (reference sources
// 3 and 4, or 5 and 6 on CH-2), the second the first reference source.
QString demod_list::side_band_preset() const
{
    const bool second = rows().channel() == 1;
    const QString s = QString::number(dual_channel && second ? 1 : 0);
    // Unlike the input, the reference numbers follow the channel alone: channel index 1 of a
    // single-channel panel gives input 0 with references 5, 0 and 6.
    return commands::join({commands::demodulator(code_signal_source, rows().demodulator(0), {s}),
                           commands::demodulator(code_signal_source, rows().demodulator(1), {s}),
                           commands::demodulator(code_signal_source, rows().demodulator(2), {s}),
                           commands::reference_source(rows().demodulator(0), second ? 5 : 3),
                           commands::reference_source(rows().demodulator(1), 0),
                           commands::reference_source(rows().demodulator(2), second ? 6 : 4)});
}

void demod_list::modem_mode_display_set_slot(uint set_value)
{
    description.entries[mode_entry].value = set_value;
}

// --- time-constant display ---

void demod_list::time_constant_type_change_slot(ushort type)
{
    rows().set_display_type(type);
    // Without the blocker, a changed index would run the slot below, which would send the type
    // straight back out as tc_display_mode_signal.
    const QSignalBlocker blocker(form->time_constant_type_combobox);
    form->time_constant_type_combobox->setCurrentIndex(rows().display_type());
}

void demod_list::on_time_constant_type_combobox_currentIndexChanged(int index)
{
    rows().set_display_type(index);
    emit tc_display_mode_signal(ushort(rows().display_type()));
}

bool demod_list::addresses_all(const QObject *button) const
{
    return button == form->demod_phase_button_all || button == form->demod_filter_button_all;
}

void demod_list::load_help_notes()
{
    const std::optional<QJsonObject> notes = modulation_notes::load();
    // The notes only feed tooltips, so missing ones end the method quietly.
    if (!notes)
        return;
    modulation_notes::tooltip_table table;
    append_row_notes(table, engine::rows);
    table.append({"Demod TC Type", form->time_constant_type_combobox});
    modulation_notes::set_tooltips(*notes, table);
}
