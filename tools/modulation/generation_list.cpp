/*
 * Connects the generator form to a generation engine and adds what the engine leaves to its panel:
 * the on/off state, the mode box, the load buttons and the sending. Instrument reports enter
 * through readback_parameter_value, are filtered and end in apply, whereas set_parameter_value
 * goes to apply directly. User changes arrive in the slots, which get command texts from the
 * engine and emit them through command_signal. Mode and load changes made by the user are also
 * announced with signals of their own. Saved pages are checked, turned into one string of commands
 * and sent for the page's own channel.
 */
#include "tools/modulation/generation_list.h"

#include "tools/modulation/generation_list_form.h"
#include "tools/modulation/modulation_commands.h"
#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_notes.h"

#include "model/page_value_rule.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace {

using tools = lock_in_component_tools;
using gen = generation_engine;

// The list's entries are the engine's plus one.
constexpr int offset = 1;
constexpr int code_mode = 0;
constexpr int code_output_on = 29;
// SMOD 0 switches generation off, 1..3 on in AM, FM or PM.
constexpr int highest_generation_state = 3;

// Indexed by mode; show_mode reads it only after the engine has accepted the mode as 0..2.
const char *const source_labels[] = {"AM Freq Source", "FM Freq Source", "PM Freq Source"};

// A page keeps the generation state and the mode apart: a page that was
// saved on switches generation on in the page's own mode (SMOD 1 to 3 for
// AM, FM, PM), whether its state says the mode or only on (1).
int generation_state(int stored, const QMap<QString, QString> &checked)
{
    if (stored == 0)
        return 0;
    // With a stored state of 1 and mod_mode 2 the result is 3, generation on in PM. If the checked
    // page has no mod_mode, the stored state is passed on unchanged.
    const auto mode = checked.constFind(QStringLiteral("mod_mode"));
    return mode == checked.cend() ? stored : mode->toInt() + 1;
}

} // namespace

// The engine points into this object's own copy of the description, one slot past the generation
// state. The members therefore have to stay declared in the order form, description, engine, since
// each is needed by a later one.
generation_list::generation_list(QWidget *parent, const panel_description &panel, unsigned channel, bool indexed) :
    QWidget(parent),
    form(modulation_form_tools::built<generation_list_form>(this)),
    description(panel),
    engine(description.entries.data() + offset, gen::widgets_of(*form), channel, indexed),
    mode_box(form->mod_mode_combobox)
{
    // The options have to be in the box before show_mode(0) selects one of them.
    mode_box.set_options(
        description.entries[std::size_t(offset + gen::mode_entry) + engine.channel()].description.values.value(0));
    show_mode(0);
    const QStringList carriers = description.entries[offset + gen::carrier_source_entry].description.values.value(0);
    if (!carriers.isEmpty()) {
        engine.fill_carrier_sources(carriers);
        engine.show_carrier_source(0);
    }
    engine.fill_frequency_sources(
        description.entries[std::size_t(offset + gen::frequency_source_entry) + engine.channel()]
            .description.values.value(0));
    engine.show_frequency_source(0);
    // Zeroes the held values along with the shown ones, until set_parameter_value or a read-back
    // delivers real ones.
    for (unsigned kind : {gen::frequency_kind, gen::amplitude_kind, gen::offset_kind, gen::phase_kind})
        engine.apply(0, kind);
    show_load_impedance(false);
    engine.show_depth_value(0);

    // Connected only after the boxes and edits have their first contents, so filling them does not
    // run the slots and send commands.
    connect(form->mod_mode_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &generation_list::combobox_handle_slot);
    connect(form->carrier_freq_source_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &generation_list::combobox_handle_slot);
    connect(form->modulator_freq_source_combobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &generation_list::combobox_handle_slot);
    for (QLineEdit *edit :
         {form->sine_out_voltage_value_edit, form->sine_out_offset_value_edit, form->sine_out_phase_value_edit,
          form->modulator_frequency_edit, form->modulator_depth_edit})
        connect(edit, &QLineEdit::editingFinished, this, &generation_list::edit_handle_slot);
    connect(form->sine_out_low_impedance_button, &QPushButton::clicked, this, &generation_list::button_handle_slot);
    connect(form->sine_out_high_impedance_button, &QPushButton::clicked, this, &generation_list::button_handle_slot);
    connect(form->generation_enable_button, &QPushButton::clicked, this,
            &generation_list::on_generation_enable_button_clicked);
    load_notes();
}

generation_list::~generation_list()
{
    // The slots use the form, so the child widgets' signals have to stop before it is deleted.
    modulation_form_tools::silence_children(this);
    delete form;
}

// --- operations of the window model ---

void generation_list::set_channel(unsigned channel)
{
    // Comes first because the lines below use engine.channel(), which is already limited to 0 or
    // 1. The label counts from one: channel 0 reads "sineout 1".
    engine.set_channel(channel);
    form->sine_out_channel_edit->setText(QStringLiteral("sineout %1").arg(engine.channel() + 1));
    mode_box.set_options(
        description.entries[std::size_t(offset + gen::mode_entry) + engine.channel()].description.values.value(0));
    mode_box.show_index(engine.mode());
}

int generation_list::current_mode_index() const
{
    return mode_box.current_index();
}

void generation_list::set_parameter_value(double value, unsigned kind)
{
    // Drops kind 3 and kinds above 10; the others are applied at once, without the count that
    // read-back values go through.
    if (kind > gen::depth_kind || kind == gen::unused_kind)
        return;
    apply(value, kind);
}

void generation_list::readback_parameter_value(double value, unsigned kind)
{
    if (kind == gen::enable_kind) {
        // The generation state lies outside the engine's entries, so the panel supplies the shown
        // value for the comparison itself.
        if (engine.offer(kind, description.entries[state_entry].value, value))
            apply(value, kind);
    } else if (kind == gen::mode_kind) {
        // A mode box the user cannot change takes no mode from the instrument either.
        const double shown = engine.held(gen::mode_entry);
        // While the box is disabled the shown mode is offered as its own report, so the filter
        // sees no difference.
        if (engine.offer(kind, shown, form->mod_mode_combobox->isEnabled() ? value : shown))
            apply(value, kind);
    } else if (engine.offer(kind, value)) {
        apply(value, kind);
    }
}

// Mode and load take the panel's own functions rather than engine.apply, because they also change
// widgets the engine does not have: the mode box, the source label and the two load buttons.
void generation_list::apply(double value, unsigned kind)
{
    if (kind == gen::enable_kind) {
        description.entries[state_entry].value = value;
        // Any state above 0 counts as on, so 1, 2 and 3 all check the button.
        tools::set_checked_quiet(value > 0 ? 1 : 0, form->generation_enable_button);
    } else if (kind == gen::mode_kind) {
        show_mode(modulation_commands::whole(value));
    } else if (kind == gen::load_kind) {
        show_load_impedance(modulation_commands::whole(value) != 0);
    } else {
        engine.apply(value, kind);
    }
}

void generation_list::apply_page_settings(const QMap<QString, QString> &page, unsigned page_channel)
{
    // Pages exist for channels 0 and 1 only; a higher number would index past the pair.
    if (page_channel > 1)
        return;
    // Adds the channel to every entry, so it fits paired entries only. For am_depth_entry 12 and
    // channel 1 it gives 1 + 12 + 1 = 14; a single entry such as the amplitude would end up at its
    // neighbour.
    const auto entry = [&](int engine_entry) -> const component_entry & {
        return description.entries[std::size_t(offset + engine_entry) + page_channel];
    };
    const auto range_rule = [&](int engine_entry) {
        return page_value_rule::real(entry(engine_entry).description.min, entry(engine_entry).description.max);
    };
    const page_value_rule source_rule =
        page_value_rule::option_index(entry(gen::frequency_source_entry).description.values.value(0));
    const QMap<QString, page_value_rule> rules{
        {QStringLiteral("gen_enable"), page_value_rule::integer(0, highest_generation_state)},
        {QStringLiteral("mod_am_dev"), range_rule(gen::am_depth_entry)},
        {QStringLiteral("mod_am_source"), source_rule},
        {QStringLiteral("mod_fm_dev"), range_rule(gen::fm_deviation_entry)},
        {QStringLiteral("mod_fm_source"), source_rule},
        {QStringLiteral("mod_frequency"), range_rule(gen::frequency_entry)},
        {QStringLiteral("mod_mode"), page_value_rule::option_index(entry(gen::mode_entry).description.values.value(0))},
        {QStringLiteral("mod_pm_dev"), range_rule(gen::pm_deviation_entry)},
        {QStringLiteral("mod_pm_source"), source_rule},
    };
    // Modulation codes of the keys that become commands.
    const QMap<QString, int> key_codes{
        {QStringLiteral("mod_am_dev"), 2},    {QStringLiteral("mod_am_source"), 1}, {QStringLiteral("mod_fm_dev"), 4},
        {QStringLiteral("mod_fm_source"), 3}, {QStringLiteral("mod_frequency"), 7}, {QStringLiteral("mod_pm_dev"), 6},
        {QStringLiteral("mod_pm_source"), 5},
    };
    // Limits and option lists come from the page's channel, which need not be the one shown.
    const QMap<QString, QString> checked =
        page_value_rule::checked_page(page, rules, QStringLiteral("modulate channel %1").arg(page_channel));
    QString text;
    // QMap iterates in key order, so gen_enable comes before the mod_ keys and its command leads
    // the text.
    for (auto it = checked.cbegin(); it != checked.cend(); ++it) {
        if (it.key() == QLatin1String("gen_enable")) {
            const int state = generation_state(it.value().toInt(), checked);
            text += engine.modulation_command(code_mode, QString::number(state), page_channel) + QLatin1Char(';');
            // Switching generation on also switches the sine output on; state 0 sends no output
            // command.
            if (state != 0)
                text += engine.parameter_command(code_output_on, QStringLiteral("1"), page_channel) + QLatin1Char(';');
        } else if (it.key() == QLatin1String("mod_mode")) {
            // The mode gets no command of its own, as generation_state has already put it into the
            // gen_enable command. It is shown and announced only if the page belongs to the shown
            // channel.
            if (page_channel == engine.channel()) {
                const int mode = it.value().toInt();
                show_mode(mode);
                emit modem_mode_signal(uint(mode));
            }
        } else {
            // A key without an entry in key_codes would yield 0, which is code_mode, so each
            // further rule that is to become a command needs a code there too.
            text += engine.modulation_command(key_codes.value(it.key()), it.value(), page_channel) + QLatin1Char(';');
        }
    }
    send(text);
}

// --- the user's changes ---

QString generation_list::mode_command(int mode) const
{
    // State 0 means off, so the modes are shifted by one: PM, mode 2, is sent as 3.
    return engine.modulation_command(code_mode, QString::number(mode + 1), engine.channel());
}

void generation_list::on_generation_enable_button_clicked(bool checked)
{
    // With no mode selected the index is -1 and generation starts in AM. Switching off sends only
    // state 0 and leaves the sine output's own switch alone.
    if (checked)
        send(mode_command(std::max(current_mode_index(), 0)) + QLatin1Char(';') +
             engine.parameter_command(code_output_on, QStringLiteral("1"), engine.channel()));
    else
        send(engine.modulation_command(code_mode, QStringLiteral("0"), engine.channel()));
}

void generation_list::combobox_handle_slot(int row)
{
    // The carrier and frequency source boxes share this slot; the engine tells them apart by the
    // sender.
    if (sender() != form->mod_mode_combobox) {
        send(engine.option_chosen(sender(), row));
        return;
    }
    const int mode = mode_box.index_of_row(row);
    if (mode < 0)
        return;
    show_mode(mode);
    emit modem_mode_signal(uint(mode));
    // The mode command also switches generation on, so it is sent only while generation is
    // enabled. Otherwise the choice is just remembered and goes out when the button is pressed.
    if (form->generation_enable_button->isChecked())
        send(mode_command(mode));
}

void generation_list::modem_mode_display_set_slot(uint set_value)
{
    const int mode = int(std::min<uint>(set_value, std::numeric_limits<int>::max()));
    // Takes over a mode set elsewhere. Unlike combobox_handle_slot it does not emit
    // modem_mode_signal, so the change is not echoed back to its source.
    show_mode(mode);
    if (form->generation_enable_button->isChecked())
        send(mode_command(mode));
}

void generation_list::edit_handle_slot()
{
    // A sender that is no line edit casts to null, for which the engine returns an empty text and
    // nothing is sent.
    send(engine.edit_finished(qobject_cast<QLineEdit *>(sender())));
}

void generation_list::button_handle_slot(bool)
{
    const bool high = sender() == form->sine_out_high_impedance_button;
    // No command is built for the load: the amplitude and offset displays are rescaled and the
    // choice is announced by signal.
    show_load_impedance(high);
    emit impedance_signal(high ? 1 : 0);
}

void generation_list::send(const QString &text)
{
    // An empty text is the engine's way of saying there is nothing to send.
    if (!text.isEmpty())
        emit command_signal(text);
}

// --- showing ---

void generation_list::show_mode(int mode)
{
    // A negative mode is shown as AM. The source label changes only if the engine accepts the
    // mode, which also keeps the table index within 0..2.
    mode = std::max(mode, 0);
    mode_box.show_index(mode);
    if (engine.show_mode(mode))
        form->modulator_source_label->setText(QString::fromLatin1(source_labels[mode]));
}

void generation_list::show_load_impedance(bool high)
{
    engine.show_load_impedance(high);
    tools::check_exclusive_quiet(high ? form->sine_out_high_impedance_button : form->sine_out_low_impedance_button,
                                 {form->sine_out_low_impedance_button, form->sine_out_high_impedance_button});
}

void generation_list::load_notes()
{
    const std::optional<QJsonObject> notes = modulation_notes::load();
    // Without notes the panel works on, only without these tooltips.
    if (!notes)
        return;
    engine.set_notes(*notes);
    modulation_notes::set_tooltips(*notes, {
                                               {"Modulate Mode", form->mod_mode_combobox},
                                               {"Generation Enable", form->generation_enable_button},
                                               {"Sine Out Load Imp", form->sine_out_low_impedance_button},
                                               {"Sine Out Load Imp", form->sine_out_high_impedance_button},
                                           });
    // The depth edit carries the note of the mode shown.
    const char *const depth_notes[] = {"AM Depth", "FM Dev", "PM Dev"};
    // The constructor's show_mode(0) ran before the notes were loaded, so the depth edit's tooltip
    // has to be set again here.
    const int mode = engine.mode();
    form->modulator_depth_edit->setToolTip(
        modulation_notes::tooltip(*notes, mode >= 0 && mode <= 2 ? depth_notes[mode] : "AM Depth"));
}
