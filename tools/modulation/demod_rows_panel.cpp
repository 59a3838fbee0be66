/*
 * Connects the numbered row controls to one shared set of slots and passes their input to the
 * demod_row_engine. A slot learns its row from sender(), lets the engine check and store the
 * value, and gives the returned text to send(), which emits it unless it is empty. The derived
 * panel builds its form first and then calls start_rows; until then the engine does not exist, and
 * the setters, slots and rows() use it unchecked. Changes of channel or demodulators go to the
 * engine first and then to the derived panel's update_rows.
 */
#include "tools/modulation/demod_rows_panel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using engine_kind = demod_row_engine;

QString named(const char *pattern, int number)
{
    return QString::fromLatin1(pattern).arg(number);
}

} // namespace

demod_rows_panel::demod_rows_panel(QWidget *parent) :
    QWidget(parent)
{
}

void demod_rows_panel::start_rows(component_entry *entries, int demodulator_count, unsigned channel, int shown_rows)
{
    // The constructor looks up the combo boxes by name among this panel's children, so the form
    // must be complete by now.
    engine.emplace(this, entries, demodulator_count, shown_rows + 1);
    engine->set_channel(channel);
    engine->set_display_type(engine_kind::time_constant_display);
    // Runs before the controls are connected, so filling the boxes and showing the first zeros
    // cannot reach the slots and send commands.
    engine->init_rows();
    for (int number = 1; number <= shown_rows; ++number)
        connect_row(number);
}

void demod_rows_panel::connect_row(int number)
{
    // QOverload picks the int version of currentIndexChanged, which in Qt 5 also exists with a
    // QString. The frequency edit gets no connection because it only displays. For a control
    // missing from the form, connect gets a null sender, makes no connection and prints a warning.
    const auto box_changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(findChild<QComboBox *>(named("demod_input_source_combobox_%1", number)), box_changed, this,
            &demod_rows_panel::signal_source_combobox_handle_slot);
    connect(findChild<QComboBox *>(named("demod_reference_source_combobox_%1", number)), box_changed, this,
            &demod_rows_panel::ref_source_combobox_handle_slot);
    connect(findChild<QLineEdit *>(named("demod_harmonic_edit_%1", number)), &QLineEdit::editingFinished, this,
            &demod_rows_panel::harmonic_edit_handle_slot);
    connect(findChild<QLineEdit *>(named("demod_phase_edit_%1", number)), &QLineEdit::editingFinished, this,
            &demod_rows_panel::phase_edit_handle_slot);
    connect(findChild<QComboBox *>(named("demod_filter_combobox_%1", number)), box_changed, this,
            &demod_rows_panel::slope_combobox_handle_slot);
    connect(findChild<QLineEdit *>(named("demod_time_const_value_edit_%1", number)), &QLineEdit::editingFinished,
            this, &demod_rows_panel::time_constant_edit_handle_slot);
    connect(findChild<QPushButton *>(named("demod_sync_button_%1", number)), &QPushButton::clicked, this,
            &demod_rows_panel::sync_button_handle_slot);
    connect(findChild<QPushButton *>(named("demod_phase_button_%1", number)), &QPushButton::clicked, this,
            &demod_rows_panel::auto_phase_button_handle_slot);
    connect(findChild<QPushButton *>(named("demod_filter_button_%1", number)), &QPushButton::clicked, this,
            &demod_rows_panel::auto_filter_button_handle_slot);
}

// --- operations of the window model ---

void demod_rows_panel::set_modulation_channel(unsigned channel)
{
    // The engine has to change first, since update_rows shows which demodulator each row now has.
    engine->set_channel(channel);
    update_rows();
}

void demod_rows_panel::set_demod_channels(const QVector<quint16> &demodulators)
{
    engine->set_demod_channels(demodulators);
    update_rows();
}

void demod_rows_panel::set_parameter_value(double value, unsigned kind, int row)
{
    // A kind outside 1..8 or a row without that control is ignored by the engine.
    engine->set_parameter_value(value, kind, row);
}

void demod_rows_panel::readback_parameter_value(double value, unsigned kind, int row)
{
    engine->readback_parameter_value(value, kind, row);
}

// --- row controls ---

void demod_rows_panel::signal_source_combobox_handle_slot(int index)
{
    // sender() is valid only while a signal is being delivered. Called directly, the slot passes
    // null, the engine finds no row, and nothing is sent.
    send(engine->option_chosen(engine_kind::signal_source_kind, sender(), index));
}

void demod_rows_panel::ref_source_combobox_handle_slot(int index)
{
    send(engine->option_chosen(engine_kind::reference_source_kind, sender(), index));
}

void demod_rows_panel::slope_combobox_handle_slot(int index)
{
    send(engine->option_chosen(engine_kind::slope_kind, sender(), index));
}

void demod_rows_panel::harmonic_edit_handle_slot()
{
    // A sender that is not a line edit becomes null in the cast, and the engine answers that with
    // an empty text.
    send(engine->edit_finished(engine_kind::harmonic_kind, qobject_cast<QLineEdit *>(sender())));
}

void demod_rows_panel::phase_edit_handle_slot()
{
    send(engine->edit_finished(engine_kind::phase_kind, qobject_cast<QLineEdit *>(sender())));
}

void demod_rows_panel::time_constant_edit_handle_slot()
{
    // The edit may show a bandwidth; the engine converts it, so the command still carries a time
    // constant.
    send(engine->edit_finished(engine_kind::time_constant_kind, qobject_cast<QLineEdit *>(sender())));
}

void demod_rows_panel::sync_button_handle_slot(bool)
{
    send(engine->sync_clicked(qobject_cast<QPushButton *>(sender())));
}

void demod_rows_panel::auto_phase_button_handle_slot(bool)
{
    // addresses_all is virtual: a panel with an "all" button overrides it to reach every
    // demodulator, while a numbered button addresses its own row.
    auto *button = qobject_cast<QPushButton *>(sender());
    send(engine->auto_clicked(engine_kind::auto_phase_code, button, addresses_all(button)));
}

void demod_rows_panel::auto_filter_button_handle_slot(bool)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    send(engine->auto_clicked(engine_kind::auto_filter_code, button, addresses_all(button)));
}

bool demod_rows_panel::addresses_all(const QObject *) const
{
    // With this default, an auto button without a number in its name acts on row 0.
    return false;
}

void demod_rows_panel::send(const QString &text)
{
    // An empty text is the engine's way of saying that there is no command, as after rejected
    // input, so it must not be emitted.
    if (!text.isEmpty())
        emit command_signal(text);
}

void demod_rows_panel::append_row_notes(modulation_notes::tooltip_table &table, int shown_rows) const
{
    // Pairs each name pattern with its help key. The key has no row number, so the same control
    // shares one note across the rows; three rows give 27 table entries from these nine pairs.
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
    };
    // Counts from 1 like the object names, so `shown_rows` itself is included.
    for (int number = 1; number <= shown_rows; ++number) {
        for (const auto &k : keys)
            table.append({k.key, findChild<QWidget *>(named(k.pattern, number))});
    }
}
