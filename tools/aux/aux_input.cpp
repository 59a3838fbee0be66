/*
 * Shows AUX input voltages in rows that the form has built and named. Channels count from 0 and
 * rows from 1, so channel 0 is shown by "aux_in_edit_1" and "aux_in_cursor_widget_1". Values
 * arrive through display_input_value, which checks the channel and passes them to set_input_value
 * to update the stored entry, the text and the marker together.
 */
#include "tools/aux/aux_input.h"

#include "tools/aux/aux_input_form.h"

#include "toolkit/help_note_store.h"
#include "toolkit/lock_in_component_tools.h"

#include <QLineEdit>

namespace {

using tools = lock_in_component_tools;

QString numbered(const char *stem, int row)
{
    return QString::fromLatin1(stem) + QString::number(row);
}

} // namespace

aux_input::aux_input(QWidget *parent, const QVector<component_entry> &entries)
    : QWidget(parent),
      input_entries(entries)
{
    // Pads or cuts the list to four entries, so that indexing by channel below stays in range.
    input_entries.resize(rows);
    aux_input_form::setup_ui(this);
    show_input_rows(input_entries);
    for (int channel = 0; channel < rows; ++channel) {
        // Puts 0 V in the rows in use, replacing the sample text and marker position the form
        // starts with.
        if (input_entries[channel].flag)
            set_input_value(0, qint16(channel));
    }
    load_help_notes();
}

bool aux_input::display_input_value(const double &value, quint16 channel)
{
    // Tested before the cast: a channel of 40000 would turn negative as a qint16.
    if (channel >= rows)
        return false;
    set_input_value(value, qint16(channel));
    return true;
}

void aux_input::set_input_value(double volts, qint16 channel)
{
    if (channel < 0 || channel >= rows)
        return;
    auto *field = findChild<QLineEdit *>(numbered("aux_in_edit_", channel + 1));
    auto *marker = findChild<QWidget *>(numbered("aux_in_cursor_widget_", channel + 1));
    // Nothing is stored or drawn unless both widgets exist, so the entry, text and marker stay in
    // step.
    if (!field || !marker)
        return;
    input_entries[channel].value = volts;
    tools::show_voltage(volts, field);
    tools::place_level_marker(volts, marker);
}

void aux_input::show_input_rows(const QVector<component_entry> &entries)
{
    for (int row = 1; row <= rows; ++row) {
        // Row n takes its flag from entry n - 1, and rows beyond the end of a short list are
        // hidden.
        if (auto *widget = findChild<QWidget *>(numbered("aux_in_widget_", row)))
            widget->setVisible(row - 1 < entries.size() && entries[row - 1].flag);
    }
}

void aux_input::load_help_notes()
{
    const QJsonObject notes = help_note_store::load(QString::fromLatin1(help_note_store::aux_inout_notes));
    if (notes.isEmpty())
        return;
    const QString value_note = help_note_store::note(notes, QStringLiteral("AUX"), QStringLiteral("Value"));
    for (int row = 1; row <= rows; ++row)
        help_note_store::set_note_tooltip(value_note, numbered("aux_in_edit_", row), this);
}
