/*
 * Connects the block-picture page to a generation_engine, which works directly on this object's
 * entries and the form's widgets. A user's change runs from a slot to the engine, and the text it
 * returns leaves through command_signal. Values from outside pass through set_parameter_value or
 * the read-back and meet in apply. The mode is handled here and not in the engine alone, because
 * it also changes the picture.
 */
#include "tools/modulation/mod_generation_process.h"

#include "tools/modulation/mod_generation_process_form.h"
#include "tools/modulation/modulation_commands.h"
#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_notes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace {

using gen = generation_engine;

// Indexed by mode, in the order AM, FM, PM.
const char *const pictures[] = {
    "border-image: url(:/modem/icon/modem/am_generation.png);",
    "border-image: url(:/modem/icon/modem/fm_generation.png);",
    "border-image: url(:/modem/icon/modem/pm_generation.png);",
};
constexpr int fm_mode = 1;

} // namespace

// The engine keeps working on the entries of description and the widgets of form, so both members
// must stay declared before it.
mod_generation_process::mod_generation_process(QWidget *parent, const panel_description &panel, unsigned channel,
                                               bool indexed) :
    QWidget(parent),
    form(modulation_form_tools::built<mod_generation_process_form>(this)),
    description(panel),
    engine(description.entries.data(), gen::widgets_of(*form), channel, indexed)
{
    set_title();
    engine.fill_frequency_sources(
        description.entries[std::size_t(gen::frequency_source_entry) + engine.channel()].description.values.value(0));
    engine.show_frequency_source(0);
    const QStringList carriers = description.entries[gen::carrier_source_entry].description.values.value(0);
    if (!carriers.isEmpty()) {
        engine.fill_carrier_sources(carriers);
        engine.show_carrier_source(0);
    }
    show_mode(fm_mode);
    for (unsigned kind : {gen::amplitude_kind, gen::offset_kind, gen::phase_kind})
        engine.apply(0, kind);
    engine.show_load_impedance(false);
    engine.show_depth_value(0);

    // Connected only after the start values are in, so that filling the boxes cannot reach the
    // slots and send commands.
    connect(form->carrier_freq_source_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &mod_generation_process::combobox_handle_slot);
    connect(form->modulator_freq_source_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &mod_generation_process::combobox_handle_slot);
    for (QLineEdit *edit :
         {form->sine_out_voltage_value_edit, form->sine_out_offset_value_edit, form->sine_out_phase_value_edit,
          form->modulator_frequency_edit, form->modulator_depth_edit})
        connect(edit, &QLineEdit::editingFinished, this, &mod_generation_process::edit_handle_slot);
    load_notes();
}

mod_generation_process::~mod_generation_process()
{
    modulation_form_tools::silence_children(this);
    delete form;
}

void mod_generation_process::set_title()
{
    // Channels count from 0 inside and from 1 on screen: channel 0 gives the title ending in 1.
    form->generation_title_label->setText(QStringLiteral("Mod Signal Generation%1").arg(engine.channel() + 1));
}

void mod_generation_process::set_channel(unsigned channel)
{
    // Comes first, because the texts below read the channel back from the engine and not from the
    // argument.
    engine.set_channel(channel);
    form->sine_out_channel_edit->setText(QStringLiteral("sineout %1").arg(engine.channel() + 1));
    set_title();
}

void mod_generation_process::set_parameter_value(double value, unsigned kind)
{
    // The refusal sits here and not in apply, since the read-back calls apply itself and may pass
    // kinds that are turned away here.
    if (kind == gen::enable_kind || kind == gen::unused_kind || kind == gen::load_kind || kind > gen::depth_kind)
        return;
    apply(value, kind);
}

void mod_generation_process::readback_parameter_value(double value, unsigned kind)
{
    if (kind == gen::mode_kind) {
        // The mode is offered together with the held mode entry; for the other kinds the engine is
        // given only the report.
        if (engine.offer(kind, engine.held(gen::mode_entry), value))
            apply(value, kind);
    } else if (engine.offer(kind, value)) {
        apply(value, kind);
    }
}

void mod_generation_process::apply(double value, unsigned kind)
{
    if (kind == gen::mode_kind)
        show_mode(modulation_commands::whole(value));
    else
        engine.apply(value, kind);
}

void mod_generation_process::show_mode(int mode)
{
    // The engine's answer guards the array access: the picture changes only for a mode it accepts,
    // and there are pictures for 0 to 2 only.
    if (engine.show_mode(mode))
        form->mod_generation_layout_widget->setStyleSheet(QString::fromLatin1(pictures[mode]));
}

void mod_generation_process::modem_mode_display_set_slot(uint set_value)
{
    // Limited before the cast, so a value above the int range cannot turn negative.
    show_mode(int(std::min<uint>(set_value, std::numeric_limits<int>::max())));
}

void mod_generation_process::combobox_handle_slot(int row)
{
    // Both source boxes share this slot, so the engine tells them apart by sender(), which is
    // valid only while a signal is being delivered.
    send(engine.option_chosen(sender(), row));
}

void mod_generation_process::edit_handle_slot()
{
    send(engine.edit_finished(qobject_cast<QLineEdit *>(sender())));
}

void mod_generation_process::send(const QString &text)
{
    // An empty text means that the change calls for no command.
    if (!text.isEmpty())
        emit command_signal(text);
}

void mod_generation_process::load_notes()
{
    const std::optional<QJsonObject> notes = modulation_notes::load();
    if (!notes)
        return;
    engine.set_notes(*notes);
    form->modulator_depth_edit->setToolTip(modulation_notes::tooltip(*notes, "AM Depth"));
}
