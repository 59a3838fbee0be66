/*
 * Links a list of frequency edits to consecutive entries of the panel, one per row. A typed value
 * is confirmed, stored, redrawn and then sent as a command for its row; values set through kind 0
 * use the same show_row_frequency but send nothing. attach has to run after the form has made its
 * edits.
 */
#include "panels/multi_freq_panel.h"

#include "model/command_builders.h"
#include "panels/panel_command_codes.h"
#include "toolkit/lock_in_component_tools.h"

#include <QLineEdit>

multi_freq_panel::multi_freq_panel(QWidget *parent, const QVector<component_entry> &entries, int channel)
    : parameter_panel(parent, entries, channel)
{
}

void multi_freq_panel::attach(const QVector<QLineEdit *> &form_edits, int first_entry)
{
    // Both members come first because the kind's range and its callback are built on them. With
    // eight edits and first entry 8, row 3 is entry 11.
    edits = form_edits;
    first_frequency_entry = first_entry;
    add_kind(0, value_type::real, first_frequency_entry, edits.size(),
             [this](int row, double hertz) { show_row_frequency(hertz, row); });
    QStringList names;
    for (QLineEdit *edit : qAsConst(edits)) {
        connect(edit, &QLineEdit::editingFinished, this, &multi_freq_panel::mult_freq_edit_handle_slot);
        names.append(edit->objectName());
    }
    load_notes({{QString(), QStringLiteral("Demod Manual Freq"), names}});
}

void multi_freq_panel::show_row_frequency(double hertz, int row)
{
    entry(first_frequency_entry + row).value = hertz;
    lock_in_component_tools::show_frequency(hertz, edits[row]);
}

void multi_freq_panel::mult_freq_edit_handle_slot()
{
    // One slot serves every row, so the sender's position decides the row; an unknown sender gives
    // -1 and is ignored.
    const int row = edits.indexOf(qobject_cast<QLineEdit *>(sender()));
    if (row < 0)
        return;
    const int index = first_frequency_entry + row;
    // The callback redraws the stored value; without a confirmed number nothing is stored or sent.
    const std::optional<double> hertz =
        confirmed_value(edits[row], index, line_edit_commit::value_kind::real,
                        [this, row, index] { show_row_frequency(value(index), row); });
    if (!hertz)
        return;
    show_row_frequency(*hertz, row);
    send(command(command_dmfr, {command_real_text(*hertz)}, row));
}
