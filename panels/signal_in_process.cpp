/*
 * Runs the block-picture page of one signal input on top of the shared input controls. The
 * constructor builds the form before attach, because attach can show source 0 and thereby call
 * source_shown, which already uses the form. In the demodulator view a report of kind 1 goes to
 * show_demod_source, which reads an input number from the source's name and either turns the page
 * to that input or shows the name alone.
 */
#include "panels/signal_in_process.h"

#include "panels/panel_form_tools.h"
#include "panels/signal_in_process_form.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

constexpr int demod_source_entry = 1;
constexpr char voltage_picture[] = ":/lock_in/icon/lock_in/8.png";
constexpr char current_picture[] = ":/lock_in/icon/lock_in/8_2.png";

} // namespace

signal_in_process::signal_in_process(QWidget *parent, const panel_description &description, int channel,
                                     bool indexed)
    : signal_in_panel(parent, description.entry_list(), channel, indexed),
      form(new signal_in_process_form)
{
    form->setup_ui(this);
    // Entry 1 is left out here because it holds the demodulators' sources, which the kind added
    // below shows.
    attach(form->widgets, {0, 2, 3, 4, 5, 6, 7, 8});
    widgets.title->setText(QStringLiteral("Signal Inputs %1").arg(channel + 1));
    add_kind(1, value_type::option, demod_source_entry, 1, [this](int, double index) { show_demod_source(int(index)); },
             true);
    connect(widgets.source, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &signal_in_process::signal_inputs_combobox_handle_slot);
    connect(widgets.range, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &signal_in_process::signal_inputs_combobox_handle_slot);
}

signal_in_process::~signal_in_process()
{
    delete form;
}

void signal_in_process::signal_inputs_combobox_handle_slot(int)
{
    combobox_chosen(sender());
}

// The differential switch only shows the source: on for a differential
// voltage input, hidden for the current input.
void signal_in_process::source_shown(int index, bool current_input)
{
    form->diff_switch_button->setVisible(!current_input);
    // Source 0 turns the switch off and source 1 turns it on; for source 2 it is hidden and keeps
    // its state.
    if (!current_input)
        lock_in_component_tools::set_switch_quiet(index != 0, form->diff_switch_button);
    form->signal_in_layout_widget->setStyleSheet(
        panel_form_tools::picture_style(QLatin1String(current_input ? current_picture : voltage_picture)));
}

void signal_in_process::set_input_count(int count)
{
    input_count = count;
}

void signal_in_process::channel_changed()
{
    widgets.title->setText(QStringLiteral("Signal %1").arg(channel() + 1));
}

void signal_in_process::show_demod_source(int index)
{
    entry(demod_source_entry).value = index;
    const QString name = option_text(demod_source_entry, index);
    // Takes the digits at the end of the name: "Sigin3" gives 3, and a name without them gives 0,
    // which the check below rejects.
    static const QRegularExpression number(QStringLiteral("(\\d+)\\s*$"));
    const QRegularExpressionMatch match = number.match(name);
    const uint input = match.hasMatch() ? match.captured(1).toUInt() : 0;
    // An input without a panel of its own is shown by name: the page's
    // commands would reach another input.
    const bool signal_input = name.contains(QLatin1String("Sigin")) && input >= 1 && int(input) <= input_count;
    if (signal_input) {
        // Names count from 1 and channels from 0: "Sigin3" opens channel 2.
        set_channel(input - 1);
    } else {
        form->demod_signal_name_label->setText(name);
    }
    // Either the controls and their picture are shown together, or the name widget is.
    form->signal_in_signal_in_page_frame->setVisible(signal_input);
    form->signal_in_layout_widget->setVisible(signal_input);
    form->demod_signal_widget->setVisible(!signal_input);
}
