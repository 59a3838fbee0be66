/*
 * Runs the picture page of one sine output, where each switch is a single button instead of an
 * OFF/ON pair. The constructor picks the background picture and the visible controls from the
 * add-in and TTL flags, attaches the shared widgets and shows the start values. The sine switch
 * has two roles: with a source list that contains "OFF" it chooses a source, otherwise it sends
 * the switch command. source_shown() keeps the button in step when the source changes by another
 * way, such as the source box.
 */
#include "panels/sine_out_process.h"

#include "panels/panel_command_codes.h"
#include "panels/panel_form_tools.h"
#include "panels/sine_out_process_form.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using tools = lock_in_component_tools;

namespace {

// Named because the registration and follows_read_back() must mean the same kind.
constexpr unsigned sine_switch_kind = 2;

int zero_or_one(double value)
{
    return value != 0 ? 1 : 0;
}

// The picture by add-in and TTL options.
QString picture_of(bool add_in, bool ttl)
{
    // Both options give 10.png and add-in alone 10_2.png; below, TTL alone gives 10_4.png and
    // neither gives 10_3.png.
    if (add_in)
        return QStringLiteral(":/lock_in/icon/lock_in/%1.png").arg(ttl ? QStringLiteral("10") : QStringLiteral("10_2"));
    return QStringLiteral(":/lock_in/icon/lock_in/%1.png").arg(ttl ? QStringLiteral("10_4") : QStringLiteral("10_3"));
}

} // namespace

sine_out_process::sine_out_process(QWidget *parent, const panel_description &description, int channel, bool indexed)
    : sine_out_panel(parent, description.entry_list(), channel, indexed),
      form(new sine_out_process_form)
{
    form->setup_ui(this);
    // These two flags decide the picture, the visible controls and which kinds are registered, so
    // the three always agree.
    const bool add_in = entry(add_mode_entry).flag;
    const bool ttl = entry(ttl_mode_entry).flag;
    form->sine_out_add_label->setVisible(add_in);
    form->sine_out_add_button->setEnabled(add_in);
    form->sine_out_add_button->setVisible(add_in);
    // The element type is spelled out because the list mixes labels, an edit and a button, from
    // which no common type can be deduced.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             form->ttl_out_phase_value_label, form->widgets.ttl_phase, form->ttl_out_enable_signal_out_page_label,
             form->ttl_mode_button, form->ttl_out_signal_out_page_frame_label})
        widget->setVisible(ttl);
    form->signal_out_layout_widget->setStyleSheet(panel_form_tools::picture_style(picture_of(add_in, ttl)));
    form->widgets.source->setVisible(entry(source_entry).flag);

    const QString section = QStringLiteral("Sine Out");
    attach(form->widgets,
           {{section, QStringLiteral("SW"),
             {form->sine_out_add_button->objectName(), form->sine_switch_button->objectName()}},
            {section, QStringLiteral("TTL Out"), {form->ttl_mode_button->objectName()}}});
    if (add_in)
        add_kind(0, value_type::integer, add_mode_entry, 1, [this](int, double on) { show_add_mode(zero_or_one(on)); });
    if (ttl)
        add_kind(1, value_type::integer, ttl_mode_entry, 1, [this](int, double on) { show_ttl_mode(zero_or_one(on)); });
    // Registered even without switch options; follows_read_back() then keeps a value that was read
    // from changing the switch.
    add_kind(sine_switch_kind, value_type::integer, sine_switch_entry, 1,
             [this](int, double on) { show_sine_switch(zero_or_one(on)); });

    if (add_in)
        show_add_mode(0);
    if (ttl)
        show_ttl_mode(0);
    // Without switch options the output is always on.
    show_sine_switch(entry(sine_switch_entry).flag ? 0 : 1);
    // Has to follow show_sine_switch(): with an "OFF" list, source 0 turns the button off again
    // while the switch entry keeps its value.
    show_start_values();

    for (QPushButton *button : {form->sine_switch_button, form->ttl_mode_button, form->sine_out_add_button})
        connect(button, &QPushButton::clicked, this, &sine_out_panel::sine_button_handle_slot);
}

sine_out_process::~sine_out_process()
{
    delete form;
}

// Without switch options the output counts as on, so kind 2 is refused and its entry stays at 1.
// All other kinds are followed.
bool sine_out_process::follows_read_back(unsigned kind) const
{
    return kind != sine_switch_kind || entry(sine_switch_entry).flag;
}

// Looks for a row that is exactly "OFF", in capitals. The length of the list plays no part.
bool sine_out_process::switch_chooses_source() const
{
    return entry(source_entry).flag && options(source_entry).rows().contains(QStringLiteral("OFF"));
}

void sine_out_process::show_add_mode(int on)
{
    entry(add_mode_entry).value = on;
    tools::set_switch2_quiet(on, form->sine_out_add_button);
}

void sine_out_process::show_ttl_mode(int on)
{
    entry(ttl_mode_entry).value = on;
    tools::set_switch_quiet(on, form->ttl_mode_button);
}

void sine_out_process::show_sine_switch(int on)
{
    entry(sine_switch_entry).value = on;
    tools::set_switch_quiet(on, form->sine_switch_button);
}

// A source list with "OFF": the switch shows whether a source feeds the
// output; the switch value itself stays.
void sine_out_process::source_shown(int index)
{
    // Index 0 shows the switch as off, and 1 or higher as on.
    if (switch_chooses_source())
        tools::set_switch_quiet(index > 0, form->sine_switch_button);
}

void sine_out_process::switch_clicked(const QObject *button)
{
    const auto switch_command = [this](int code, int on) { return command(code, {QString::number(on)}, 0, indexed); };
    if (button == form->sine_switch_button) {
        // A checkable button has already changed its state when clicked arrives, so isChecked() is
        // the state the user wants.
        const int on = form->sine_switch_button->isChecked();
        QString text;
        if (switch_chooses_source()) {
            // Here the state is also the list index: off selects source 0 and on selects source 1,
            // whichever source was chosen before.
            show_source(on);
            text = switch_command(command_ssrc, on);
        } else {
            show_sine_switch(on);
            text = switch_command(command_sigo, on);
        }
        // The modulation is switched off with the output in both roles of the switch; switching on
        // sends the one command alone.
        send(on ? text : with_modulation_off(text));
    } else if (button == form->ttl_mode_button) {
        const int on = form->ttl_mode_button->isChecked();
        if (entry(ttl_mode_entry).flag)
            show_ttl_mode(on);
        send(switch_command(command_sttl, on));
    } else if (button == form->sine_out_add_button) {
        // The new state is the other one than the shown value, so icon,
        // checked state and command agree.
        const int on = value(add_mode_entry) == 0 ? 1 : 0;
        show_add_mode(on);
        send(switch_command(command_sadd, on));
    }
}
