/*
 * Keeps and shows the values common to both sine output panels: source, amplitude, offset, two
 * phases and the load. A show method writes the entry and then the widget; the slots find their
 * control through sender(), show the new value and then send the command, except for the load,
 * which is emitted as a signal. Levels are stored as the instrument's values, and the load matters
 * only when one is displayed or typed. A derived class has to call attach() before any show
 * method, because the widget pointers are null until then.
 */
#include "panels/sine_out_panel.h"

#include "model/command_builders.h"
#include "panels/panel_command_codes.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using tools = lock_in_component_tools;

namespace {

// A 50 ohm load halves the level the instrument sets for a high impedance.
constexpr double fifty_ohm_factor = 0.5;
// The value of the load entry that means 50 ohm; every other value is treated as high impedance.
constexpr int fifty_ohm = 0;
constexpr int modulation_switch_code = 0; // SMOD

} // namespace

// Takes no widgets, since the derived class can build its form on the panel only after this
// constructor has finished.
sine_out_panel::sine_out_panel(QWidget *parent, const QVector<component_entry> &entries, int channel, bool indexed)
    : parameter_panel(parent, entries, channel),
      indexed(indexed)
{
}

void sine_out_panel::attach(const output_widgets &form_widgets, std::vector<note_target> switch_notes)
{
    // Stored first: the callbacks, connections and notes below all go through this copy of the
    // pointers.
    widgets = form_widgets;
    // Channels count from 0 and titles from 1, so channel 0 is "Sine Out 1".
    widgets.title->setText(QStringLiteral("Sine Out %1").arg(channel() + 1));
    // Kinds 0 to 2 are left to the derived class, whose switches look different. The first
    // argument is the kind, and it equals the index of the entry it fills.
    add_kind(3, value_type::option, source_entry, 1, [this](int, double index) { show_source(int(index)); });
    add_kind(4, value_type::real, voltage_entry, 1, [this](int, double volts) { show_level(voltage_entry, volts); });
    add_kind(5, value_type::real, offset_entry, 1, [this](int, double volts) { show_level(offset_entry, volts); });
    add_kind(6, value_type::real, sine_phase_entry, 1,
             [this](int, double degrees) { show_phase(sine_phase_entry, degrees); });
    add_kind(7, value_type::real, ttl_phase_entry, 1,
             [this](int, double degrees) { show_phase(ttl_phase_entry, degrees); });
    add_kind(8, value_type::integer, load_entry, 1, [this](int, double load) { show_load_impedance(load != 0); });

    connect(widgets.low_impedance, &QPushButton::clicked, this, &sine_out_panel::sine_button_handle_slot);
    connect(widgets.high_impedance, &QPushButton::clicked, this, &sine_out_panel::sine_button_handle_slot);
    // This signal also fires when code changes the index, not just on a user's choice, so code
    // that sets the index must block it or the slot will run.
    connect(widgets.source, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &sine_out_panel::sine_combobox_handle_slot);
    // editingFinished comes on Return and also when the field loses focus, so the slot can run
    // although nothing new was typed.
    for (QLineEdit *edit : {widgets.voltage, widgets.offset, widgets.phase, widgets.ttl_phase})
        connect(edit, &QLineEdit::editingFinished, this, &sine_out_panel::sine_edit_handle_slot);

    const QString section = QStringLiteral("Sine Out");
    // The derived panel's switch notes come first and the shared ones are appended, so that
    // load_notes() gets a single list.
    std::vector<note_target> notes = std::move(switch_notes);
    notes.push_back({section, QStringLiteral("Output Source"), {widgets.source->objectName()}});
    notes.push_back({section, QStringLiteral("Voltage"), {widgets.voltage->objectName()}});
    notes.push_back({section, QStringLiteral("Offset"), {widgets.offset->objectName()}});
    notes.push_back({section, QStringLiteral("Sine Out Phase"), {widgets.phase->objectName()}});
    notes.push_back({section, QStringLiteral("TTL Out Phase"), {widgets.ttl_phase->objectName()}});
    notes.push_back({section,
                     QStringLiteral("Load Imp"),
                     {widgets.low_impedance->objectName(), widgets.high_impedance->objectName()}});
    load_notes(notes);
}

void sine_out_panel::show_start_values()
{
    if (entry(source_entry).flag) {
        // The options have to be in the box before show_source(0) can select one.
        fill_options(widgets.source, source_entry);
        if (has_sources())
            show_source(0);
    }
    // The levels are shown before the load is set. That does no harm, as 0 halved is still 0, and
    // show_load_impedance() shows both again.
    if (entry(voltage_entry).flag)
        show_level(voltage_entry, 0);
    if (entry(offset_entry).flag)
        show_level(offset_entry, 0);
    if (entry(sine_phase_entry).flag)
        show_phase(sine_phase_entry, 0);
    if (entry(ttl_phase_entry).flag)
        show_phase(ttl_phase_entry, 0);
    if (entry(load_entry).flag)
        show_load_impedance(fifty_ohm);
}

void sine_out_panel::source_shown(int)
{
}

bool sine_out_panel::has_sources() const
{
    return !entry(source_entry).description.values.isEmpty();
}

// Does nothing without a source list. Otherwise the option is shown first and source_shown() then
// lets the derived panel adjust its strips or switch.
void sine_out_panel::show_source(int index)
{
    if (!has_sources())
        return;
    show_option(widgets.source, source_entry, index);
    source_shown(index);
}

// Appends to the given text, so the output goes off before its modulation. The channel is passed
// in both cases; the 1 or 0 before it says whether the commands are indexed.
QString sine_out_panel::with_modulation_off(const QString &text) const
{
    return text + QLatin1Char(';')
           + make_modulation_command(modulation_switch_code, indexed ? 1 : 0, QStringLiteral("0"), quint16(channel()));
}

// Comparing a double for equality works here because the load entry is written from whole numbers.
bool sine_out_panel::at_fifty_ohm() const
{
    return value(load_entry) == fifty_ohm;
}

// Only the text is halved: 2 V at 50 ohm is kept as 2 and shown as 1. An index other than
// voltage_entry writes to the offset edit.
void sine_out_panel::show_level(int index, double volts)
{
    entry(index).value = volts;
    QLineEdit *edit = index == voltage_entry ? widgets.voltage : widgets.offset;
    tools::show_voltage(at_fifty_ohm() ? volts * fifty_ohm_factor : volts, edit);
}

void sine_out_panel::show_phase(int index, double degrees)
{
    entry(index).value = degrees;
    tools::show_phase(degrees, index == sine_phase_entry ? widgets.phase : widgets.ttl_phase);
}

// Amplitude and offset are shown again for the new load: the instrument's
// values stay.
void sine_out_panel::show_load_impedance(int load)
{
    // The entry must change before the levels are shown, because show_level() reads the load from
    // it. With 1 V kept, going from high impedance to 50 ohm changes the text from 1 V to 0.5 V.
    entry(load_entry).value = load;
    show_level(voltage_entry, value(voltage_entry));
    show_level(offset_entry, value(offset_entry));
    tools::set_checked_quiet(load == fifty_ohm, widgets.low_impedance);
    tools::set_checked_quiet(load != fifty_ohm, widgets.high_impedance);
}

void sine_out_panel::sine_button_handle_slot(bool)
{
    // sender() is set only while a signal is being delivered, so this slot must be reached through
    // a connection, not called directly.
    const QObject *button = sender();
    if (button == widgets.low_impedance || button == widgets.high_impedance) {
        const int load = button == widgets.low_impedance ? 0 : 1;
        show_load_impedance(load);
        emit impedance_signal(load);
        return;
    }
    switch_clicked(button);
}

void sine_out_panel::sine_combobox_handle_slot(int)
{
    // The slot's argument is ignored and the choice is read from the box. A negative index means
    // that there is nothing to show or send.
    const int index = chosen_option(widgets.source, source_entry);
    if (index < 0)
        return;
    show_source(index);
    send(command(command_ssrc, {QString::number(index)}, 0, indexed));
}

void sine_out_panel::sine_edit_handle_slot()
{
    QObject *edit = sender();
    if (edit == widgets.voltage)
        edit_level(widgets.voltage, voltage_entry, command_slvl);
    else if (edit == widgets.offset)
        edit_level(widgets.offset, offset_entry, command_soff);
    else if (edit == widgets.phase)
        edit_phase(widgets.phase, sine_phase_entry, command_sphs);
    else if (edit == widgets.ttl_phase)
        edit_phase(widgets.ttl_phase, ttl_phase_entry, command_tphs);
}

// The typed level is at the load: at 50 ohm the instrument's value is twice
// it, and that is what is clamped, kept and sent.
void sine_out_panel::edit_level(QLineEdit *edit, int index, int code)
{
    // At 50 ohm a typed 1 V becomes 1 / 0.5 = 2 V for the instrument; at high impedance the factor
    // 1.0 leaves it unchanged.
    const double factor = at_fifty_ohm() ? fifty_ohm_factor : 1.0;
    // The first callback puts the kept value back into the field, the second converts the typed
    // value to the instrument's. Without a result, nothing is kept or sent.
    const std::optional<double> volts =
        confirmed_value(edit, index, line_edit_commit::value_kind::real,
                        [this, index] { show_level(index, value(index)); },
                        [factor](double typed) { return typed / factor; });
    if (!volts)
        return;
    // Rewrites the field from the confirmed value, which is halved again for 50 ohm: 2 V is kept
    // and sent, 1 V is shown.
    show_level(index, *volts);
    send(command(code, {command_real_text(*volts)}, 0, indexed));
}

// Works like edit_level() but without a conversion, as a phase does not depend on the load.
void sine_out_panel::edit_phase(QLineEdit *edit, int index, int code)
{
    const std::optional<double> degrees = confirmed_value(edit, index, line_edit_commit::value_kind::real,
                                                          [this, index] { show_phase(index, value(index)); });
    if (!degrees)
        return;
    show_phase(index, *degrees);
    send(command(code, {command_real_text(*degrees)}, 0, indexed));
}
