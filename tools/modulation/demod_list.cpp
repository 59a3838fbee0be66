#include "tools/modulation/demod_list.h"

#include "tools/modulation/demod_list_form.h"
#include "tools/modulation/modulation_commands.h"
#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_notes.h"

#include "model/command_builders.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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
    QWidget(parent),
    form(modulation_form_tools::built<demod_list_form>(this)),
    description(panel),
    dual_channel(dual),
    rows(this, description.entries.data() + head_entries, panel.demodulator_count, 4)
{
    rows.set_channel(channel);
    rows.set_display_type(engine::time_constant_display);
    rows.init_rows();
    description.entries[mode_entry].value = 0;
    update_rows();
    connect_rows();
    load_help_notes();
}

demod_list::~demod_list()
{
    modulation_form_tools::silence_children(this);
    delete form;
}

void demod_list::connect_rows()
{
    for (int number = 1; number <= engine::rows; ++number) {
        const auto named = [this, number](const char *pattern) { return QString::fromLatin1(pattern).arg(number); };
        connect(findChild<QComboBox *>(named("demod_input_source_combobox_%1")),
                QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &demod_list::signal_source_combobox_handle_slot);
        connect(findChild<QComboBox *>(named("demod_reference_source_combobox_%1")),
                QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &demod_list::ref_source_combobox_handle_slot);
        connect(findChild<QLineEdit *>(named("demod_harmonic_edit_%1")), &QLineEdit::editingFinished, this,
                &demod_list::harmonic_edit_handle_slot);
        connect(findChild<QLineEdit *>(named("demod_phase_edit_%1")), &QLineEdit::editingFinished, this,
                &demod_list::phase_edit_handle_slot);
        connect(findChild<QComboBox *>(named("demod_filter_combobox_%1")),
                QOverload<int>::of(&QComboBox::currentIndexChanged), this, &demod_list::slope_combobox_handle_slot);
        connect(findChild<QLineEdit *>(named("demod_time_const_value_edit_%1")), &QLineEdit::editingFinished, this,
                &demod_list::time_constant_edit_handle_slot);
        connect(findChild<QPushButton *>(named("demod_sync_button_%1")), &QPushButton::clicked, this,
                &demod_list::sync_button_handle_slot);
        connect(findChild<QPushButton *>(named("demod_phase_button_%1")), &QPushButton::clicked, this,
                &demod_list::auto_phase_button_handle_slot);
        connect(findChild<QPushButton *>(named("demod_filter_button_%1")), &QPushButton::clicked, this,
                &demod_list::auto_filter_button_handle_slot);
    }
    connect(form->demod_phase_button_all, &QPushButton::clicked, this, &demod_list::auto_phase_button_handle_slot);
    connect(form->demod_filter_button_all, &QPushButton::clicked, this, &demod_list::auto_filter_button_handle_slot);
    connect(form->time_constant_type_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &demod_list::on_time_constant_type_combobox_currentIndexChanged);
}

// --- operations of the window model ---

void demod_list::set_modulation_channel(unsigned channel)
{
    rows.set_channel(channel);
    update_rows();
}

void demod_list::set_demod_channels(const QVector<quint16> &demodulators)
{
    rows.set_demod_channels(demodulators);
    update_rows();
}

void demod_list::set_parameter_value(double value, unsigned kind, int row)
{
    rows.set_parameter_value(value, kind, row);
}

void demod_list::readback_parameter_value(double value, unsigned kind, int row)
{
    rows.readback_parameter_value(value, kind, row);
}

// A row shows its demodulator's number; a row the description leaves out,
// or whose demodulator the instrument lacks, is hidden.
void demod_list::update_rows()
{
    for (int row = 0; row < engine::rows; ++row) {
        const std::optional<quint16> demodulator = rows.demodulator(row);
        form->demod_channe_labels[std::size_t(row)]->setText(demodulator ? QString::number(*demodulator + 1)
                                                                         : QStringLiteral("-"));
        form->demod_widgets[std::size_t(row)]->setVisible(rows.row_present(row) && demodulator);
    }
}

// --- mode presets ---

void demod_list::modem_demod_configure_slot(uint modem_mode)
{
    send(modem_mode == pm_mode ? pm_preset() : side_band_preset());
}

// PM: the first demodulator follows the carrier with a slow eighth-order
// filter, its phase output feeds the second, which follows the modulation
// reference; the third follows the carrier as well.
QString demod_list::pm_preset() const
{
    const std::optional<quint16> d1 = rows.demodulator(0);
    const std::optional<quint16> d2 = rows.demodulator(1);
    const std::optional<quint16> d3 = rows.demodulator(2);
    const QString s = QString::number(dual_channel && rows.channel() == 1 ? 1 : 0);
    QStringList text;
    // A time constant of 0.04 / f1 needs a known frequency of the first demodulator.
    const double f1 = rows.entry(engine::frequency_kind, 0).value;
    if (std::isfinite(f1) && f1 > 0) {
        const component_description &limits = rows.entry(engine::time_constant_kind, 0).description;
        const double seconds = std::min(std::max(0.04 / f1, limits.min), limits.max);
        text << commands::demodulator(code_time_constant, d1, {command_real_text(seconds)});
    }
    text << commands::demodulator(code_time_constant, d2, {QStringLiteral("0.1")})
         << commands::demodulator(code_time_constant, d3, {QStringLiteral("0.1")})
         << commands::demodulator(code_slope, d1, {QStringLiteral("7")})
         << commands::demodulator(code_slope, d2, {QStringLiteral("2")})
         << commands::demodulator(code_slope, d3, {QStringLiteral("2")})
         << commands::demodulator(code_signal_source, d1, {s}) << commands::demodulator(code_signal_source, d3, {s});
    if (d1) {
        const QStringList sources = rows.entry(engine::signal_source_kind, 0).description.values.value(0);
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
    const bool second = rows.channel() == 1;
    const QString s = QString::number(dual_channel && second ? 1 : 0);
    return commands::join({commands::demodulator(code_signal_source, rows.demodulator(0), {s}),
                           commands::demodulator(code_signal_source, rows.demodulator(1), {s}),
                           commands::demodulator(code_signal_source, rows.demodulator(2), {s}),
                           commands::reference_source(rows.demodulator(0), second ? 5 : 3),
                           commands::reference_source(rows.demodulator(1), 0),
                           commands::reference_source(rows.demodulator(2), second ? 6 : 4)});
}

void demod_list::modem_mode_display_set_slot(uint set_value)
{
    description.entries[mode_entry].value = set_value;
}

// --- time-constant display ---

void demod_list::time_constant_type_change_slot(ushort type)
{
    rows.set_display_type(type);
    const QSignalBlocker blocker(form->time_constant_type_combobox);
    form->time_constant_type_combobox->setCurrentIndex(rows.display_type());
}

void demod_list::on_time_constant_type_combobox_currentIndexChanged(int index)
{
    rows.set_display_type(index);
    emit tc_display_mode_signal(ushort(rows.display_type()));
}

// --- row controls ---

void demod_list::signal_source_combobox_handle_slot(int index)
{
    send(rows.option_chosen(engine::signal_source_kind, sender(), index));
}

void demod_list::ref_source_combobox_handle_slot(int index)
{
    send(rows.option_chosen(engine::reference_source_kind, sender(), index));
}

void demod_list::slope_combobox_handle_slot(int index)
{
    send(rows.option_chosen(engine::slope_kind, sender(), index));
}

void demod_list::harmonic_edit_handle_slot()
{
    send(rows.edit_finished(engine::harmonic_kind, qobject_cast<QLineEdit *>(sender())));
}

void demod_list::phase_edit_handle_slot()
{
    send(rows.edit_finished(engine::phase_kind, qobject_cast<QLineEdit *>(sender())));
}

void demod_list::time_constant_edit_handle_slot()
{
    send(rows.edit_finished(engine::time_constant_kind, qobject_cast<QLineEdit *>(sender())));
}

void demod_list::sync_button_handle_slot(bool)
{
    send(rows.sync_clicked(qobject_cast<QPushButton *>(sender())));
}

void demod_list::auto_phase_button_handle_slot(bool)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    send(rows.auto_clicked(engine::auto_phase_code, button, button == form->demod_phase_button_all));
}

void demod_list::auto_filter_button_handle_slot(bool)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    send(rows.auto_clicked(engine::auto_filter_code, button, button == form->demod_filter_button_all));
}

void demod_list::send(const QString &text)
{
    if (!text.isEmpty())
        emit command_signal(text);
}

void demod_list::load_help_notes()
{
    const std::optional<QJsonObject> notes = modulation_notes::load();
    if (!notes)
        return;
    modulation_notes::tooltip_table table;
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
    for (int number = 1; number <= engine::rows; ++number) {
        for (const auto &k : keys)
            table.append({k.key, findChild<QWidget *>(QString::fromLatin1(k.pattern).arg(number))});
    }
    table.append({"Demod TC Type", form->time_constant_type_combobox});
    modulation_notes::set_tooltips(*notes, table);
}
