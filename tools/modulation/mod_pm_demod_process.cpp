/*
 * Runs a page of two demodulator blocks on top of demod_rows_panel, which supplies the row engine
 * through rows(). The constructor builds the form, starts the rows and titles the blocks before it
 * connects the time-constant type boxes. The two boxes share one display type, held by the row
 * engine, so a choice in either is copied to both and then announced.
 */
#include "tools/modulation/mod_pm_demod_process.h"

#include "tools/modulation/mod_pm_demod_process_form.h"
#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_notes.h"

#include <QComboBox>
#include <QLabel>

namespace {

using form_type = mod_pm_demod_process_form;

// The block controls a user works with; they rest while the block's
// demodulator is missing.
const char *const editable_controls[] = {
    "demod_harmonic_edit_%1",   "demod_phase_edit_%1",    "demod_phase_button_%1",
    "demod_filter_combobox_%1", "demod_filter_button_%1", "demod_time_const_value_edit_%1",
    "demod_sync_button_%1",
};

} // namespace

mod_pm_demod_process::mod_pm_demod_process(QWidget *parent, const panel_description &panel, unsigned channel) :
    demod_rows_panel(parent),
    form(modulation_form_tools::built<mod_pm_demod_process_form>(this)),
    description(panel)
{
    // The pointer goes into the member copy, which outlives the constructor's argument.
    start_rows(description.entries.data(), panel.demodulator_count, channel, form_type::blocks);
    update_rows();
    for (QComboBox *box : form->time_constant_type_comboboxes)
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &mod_pm_demod_process::time_constant_combobox_handle_slot);
    load_help_notes();
}

mod_pm_demod_process::~mod_pm_demod_process()
{
    // The child widgets are deleted only later, by the QWidget destructor, while the type boxes'
    // slot reads form; hence this comes before the delete.
    modulation_form_tools::silence_children(this);
    delete form;
}

// Each block is titled with its demodulator's number; a block whose
// demodulator the instrument lacks reads "Demodulator -" and takes no input.
void mod_pm_demod_process::update_rows()
{
    for (int row = 0; row < form_type::blocks; ++row) {
        // Demodulators count from 0 but are titled from 1, so number 0 reads "Demodulator 1".
        const std::optional<quint16> demodulator = rows().demodulator(row);
        form->block_titles[std::size_t(row)]->setText(
            demodulator ? QStringLiteral("Demodulator %1").arg(*demodulator + 1) : QStringLiteral("Demodulator -"));
        // Row 0 looks up names ending in _1; a name that is not found is skipped.
        for (const char *pattern : editable_controls) {
            if (auto *control = findChild<QWidget *>(QString::fromLatin1(pattern).arg(row + 1)))
                control->setEnabled(demodulator.has_value());
        }
    }
}

void mod_pm_demod_process::time_constant_combobox_handle_slot(int index)
{
    // The boxes are set from the value read back from the engine, not from index, so they show
    // what is really held.
    rows().set_display_type(index);
    for (QComboBox *box : form->time_constant_type_comboboxes) {
        // Without the blocker, setting the other box would call this slot again.
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(rows().display_type());
    }
    emit tc_display_mode_signal(ushort(rows().display_type()));
}

void mod_pm_demod_process::load_help_notes()
{
    // Without notes the tooltips set by the form stay in place.
    const std::optional<QJsonObject> notes = modulation_notes::load();
    if (!notes)
        return;
    modulation_notes::tooltip_table table;
    append_row_notes(table, form_type::blocks);
    for (QComboBox *box : form->time_constant_type_comboboxes)
        table.append({"Demod TC Type", box});
    modulation_notes::set_tooltips(*notes, table);
}
