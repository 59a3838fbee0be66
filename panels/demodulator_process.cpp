/*
 * Runs the page of one demodulator by giving the form's single row of controls to the shared
 * demodulator_panel code and adding a modulation lock on top. The lock state lives in entry 9:
 * apply_modulation_lock stores it there and enables or disables the controls from it, while
 * is_held and reapply_modulation_lock read it back. The constructor depends on its order: first
 * the widgets, then the row, then the lock kind and the first fill.
 */
#include "panels/demodulator_process.h"

#include "panels/demodulator_process_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int lock_entry = 9;
constexpr unsigned filter_slope_kind = 5;
// The fifth demodulator's signal source is fixed on these models.
const QStringList fifth_source_fixed_models = {QStringLiteral("ZI2012"), QStringLiteral("QZ2022")};
constexpr int fifth_demodulator = 4;

} // namespace

demodulator_process::demodulator_process(QWidget *parent, const panel_description &description, int channel,
                                         const QString &model, bool fixed_first_source)
    : demodulator_panel(parent, description.entry_list(), channel, model, fixed_first_source),
      form(new demodulator_process_form)
{
    form->setup_ui(this);
    form->demodulator_label->setText(QStringLiteral("Demodulator %1").arg(channel + 1));
    if (channel == 0)
        form->row.signal_source->setEnabled(false);

    attach_rows({form->row}, form->time_constant_type_combobox);
    add_kind(8, value_type::integer, lock_entry, 1, [this](int, double state) { apply_modulation_lock(int(state)); });
    fill_row(0);
    // Held until the window reports the lock of the shown demodulator.
    apply_modulation_lock(1);
    load_demodulator_notes();
}

demodulator_process::~demodulator_process()
{
    // The form is not a QObject, so no parent frees it and the panel must.
    delete form;
}

// There is one row, so the row argument is ignored: column 3 is entry 3.
int demodulator_process::entry_of(int column, int) const
{
    return column;
}

bool demodulator_process::is_held(int) const
{
    return value(lock_entry) != 0;
}

void demodulator_process::reapply_modulation_lock()
{
    apply_modulation_lock(int(value(lock_entry)));
}

// False for kind 5 alone, the one row kind that the read-back does not report.
bool demodulator_process::redraws_kind(unsigned kind) const
{
    return kind != filter_slope_kind;
}

void demodulator_process::reference_chosen(int, int index)
{
    emit osc_area_update_signal(short(channel()), index);
}

void demodulator_process::channel_changed()
{
    // Channels count from 0 and titles from 1: channel 4 reads "Demodulator 5".
    form->demodulator_label->setText(QStringLiteral("Demodulator %1").arg(channel() + 1));
    QComboBox *source = form->row.signal_source;
    source->setEnabled(channel() != 0 && !(channel() == fifth_demodulator && fifth_source_fixed_models.contains(model)));
}

void demodulator_process::apply_modulation_lock(int state)
{
    entry(lock_entry).value = state;
    const bool released = state == 0;
    const row_widgets &w = form->row;
    w.signal_source->setEnabled(released && !is_modulation_carrier(channel()));
    // A released lock is not enough here: the harmonic stays disabled while row 0 takes a
    // frequency combination as its reference.
    w.harmonic->setEnabled(released && !selects_freq_comb(0));
    for (QWidget *control : std::initializer_list<QWidget *>{w.reference_source, w.phase, w.filter_slope,
                                                             w.time_constant, w.sync, w.auto_phase, w.auto_filter})
        control->setEnabled(released);
}

bool demodulator_process::is_modulation_carrier(int demodulator) const
{
    return demodulator == modulation_channel_rows(0).value(0) ||
           (fixed_first_source && demodulator == modulation_channel_rows(1).value(0));
}
