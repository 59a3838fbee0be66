#include "tools/modulation/mod_pm_demod_process.h"

#include "tools/modulation/mod_pm_demod_process_form.h"
#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_notes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using engine = demod_row_engine;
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
    QWidget(parent),
    form(modulation_form_tools::built<mod_pm_demod_process_form>(this)),
    description(panel),
    rows(this, description.entries.data(), panel.demodulator_count, 3)
{
    rows.set_channel(channel);
    rows.set_display_type(engine::time_constant_display);
    rows.init_rows();
    update_blocks();
    connect_row_controls();
    load_help_notes();
}

mod_pm_demod_process::~mod_pm_demod_process()
{
    modulation_form_tools::silence_children(this);
    delete form;
}

void mod_pm_demod_process::connect_row_controls()
{
    for (int number = 1; number <= form_type::blocks; ++number) {
        const auto named = [number](const char *pattern) { return QString::fromLatin1(pattern).arg(number); };
        connect(findChild<QComboBox *>(named("demod_input_source_combobox_%1")),
                QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &mod_pm_demod_process::signal_source_combobox_handle_slot);
        connect(findChild<QComboBox *>(named("demod_reference_source_combobox_%1")),
                QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &mod_pm_demod_process::ref_source_combobox_handle_slot);
        connect(findChild<QLineEdit *>(named("demod_harmonic_edit_%1")), &QLineEdit::editingFinished, this,
                &mod_pm_demod_process::harmonic_edit_handle_slot);
        connect(findChild<QLineEdit *>(named("demod_phase_edit_%1")), &QLineEdit::editingFinished, this,
                &mod_pm_demod_process::phase_edit_handle_slot);
        connect(findChild<QComboBox *>(named("demod_filter_combobox_%1")),
                QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &mod_pm_demod_process::slope_combobox_handle_slot);
        connect(findChild<QLineEdit *>(named("demod_time_const_value_edit_%1")), &QLineEdit::editingFinished, this,
                &mod_pm_demod_process::time_constant_edit_handle_slot);
        connect(findChild<QPushButton *>(named("demod_sync_button_%1")), &QPushButton::clicked, this,
                &mod_pm_demod_process::sync_button_handle_slot);
        connect(findChild<QPushButton *>(named("demod_phase_button_%1")), &QPushButton::clicked, this,
                &mod_pm_demod_process::auto_phase_button_handle_slot);
        connect(findChild<QPushButton *>(named("demod_filter_button_%1")), &QPushButton::clicked, this,
                &mod_pm_demod_process::auto_filter_button_handle_slot);
        connect(form->time_constant_type_comboboxes[std::size_t(number - 1)],
                QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &mod_pm_demod_process::time_constant_combobox_handle_slot);
    }
}

void mod_pm_demod_process::set_modulation_channel(unsigned channel)
{
    rows.set_channel(channel);
    update_blocks();
}

void mod_pm_demod_process::set_demod_channels(const QVector<quint16> &demodulators)
{
    rows.set_demod_channels(demodulators);
    update_blocks();
}

void mod_pm_demod_process::set_parameter_value(double value, unsigned kind, int row)
{
    rows.set_parameter_value(value, kind, row);
}

void mod_pm_demod_process::readback_parameter_value(double value, unsigned kind, int row)
{
    rows.readback_parameter_value(value, kind, row);
}

// Each block is titled with its demodulator's number; a block whose
// demodulator the instrument lacks reads "Demodulator -" and takes no input.
void mod_pm_demod_process::update_blocks()
{
    for (int row = 0; row < form_type::blocks; ++row) {
        const std::optional<quint16> demodulator = rows.demodulator(row);
        form->block_titles[std::size_t(row)]->setText(
            demodulator ? QStringLiteral("Demodulator %1").arg(*demodulator + 1) : QStringLiteral("Demodulator -"));
        for (const char *pattern : editable_controls) {
            if (auto *control = findChild<QWidget *>(QString::fromLatin1(pattern).arg(row + 1)))
                control->setEnabled(demodulator.has_value());
        }
    }
}

void mod_pm_demod_process::time_constant_combobox_handle_slot(int index)
{
    rows.set_display_type(index);
    for (QComboBox *box : form->time_constant_type_comboboxes) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(rows.display_type());
    }
    emit tc_display_mode_signal(ushort(rows.display_type()));
}

void mod_pm_demod_process::signal_source_combobox_handle_slot(int index)
{
    send(rows.option_chosen(engine::signal_source_kind, sender(), index));
}

void mod_pm_demod_process::ref_source_combobox_handle_slot(int index)
{
    send(rows.option_chosen(engine::reference_source_kind, sender(), index));
}

void mod_pm_demod_process::slope_combobox_handle_slot(int index)
{
    send(rows.option_chosen(engine::slope_kind, sender(), index));
}

void mod_pm_demod_process::harmonic_edit_handle_slot()
{
    send(rows.edit_finished(engine::harmonic_kind, qobject_cast<QLineEdit *>(sender())));
}

void mod_pm_demod_process::phase_edit_handle_slot()
{
    send(rows.edit_finished(engine::phase_kind, qobject_cast<QLineEdit *>(sender())));
}

void mod_pm_demod_process::time_constant_edit_handle_slot()
{
    send(rows.edit_finished(engine::time_constant_kind, qobject_cast<QLineEdit *>(sender())));
}

void mod_pm_demod_process::sync_button_handle_slot(bool)
{
    send(rows.sync_clicked(qobject_cast<QPushButton *>(sender())));
}

void mod_pm_demod_process::auto_phase_button_handle_slot(bool)
{
    send(rows.auto_clicked(engine::auto_phase_code, qobject_cast<QPushButton *>(sender()), false));
}

void mod_pm_demod_process::auto_filter_button_handle_slot(bool)
{
    send(rows.auto_clicked(engine::auto_filter_code, qobject_cast<QPushButton *>(sender()), false));
}

void mod_pm_demod_process::send(const QString &text)
{
    if (!text.isEmpty())
        emit command_signal(text);
}

void mod_pm_demod_process::load_help_notes()
{
    const std::optional<QJsonObject> notes = modulation_notes::load();
    if (!notes)
        return;
    const struct {
        const char *pattern;
        const char *key;
    } keys[] = {
        {"demod_input_source_combobox_%1", "Demod Signal Source"},
        {"demod_reference_source_combobox_%1", "Demod Reference Source"},
        {"demod_harmonic_edit_%1", "Demod Harmonic"},
        {"demod_phase_edit_%1", "Demod Phase"},
        {"demod_filter_combobox_%1", "Demod Filter Slope"},
        {"demod_time_const_value_edit_%1", "Demod TC"},
        {"demod_sync_button_%1", "Demod Sync"},
        {"demod_phase_button_%1", "Demod Auto Phase"},
        {"demod_filter_button_%1", "Demod Auto Filter"},
        {"time_constant_type_combobox_%1", "Demod TC Type"},
    };
    modulation_notes::tooltip_table table;
    for (int number = 1; number <= form_type::blocks; ++number) {
        for (const auto &k : keys)
            table.append({k.key, findChild<QWidget *>(QString::fromLatin1(k.pattern).arg(number))});
    }
    modulation_notes::set_tooltips(*notes, table);
}
