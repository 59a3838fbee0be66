/*
 * Keeps the stored slope and impedance of a reference input in step with its buttons. A reported
 * value arrives through the handlers registered in attach, a click through the two slots; both end
 * in show_slope or show_impedance, which store the value before setting the buttons, and a click
 * then also sends the command. The widget pointers are null until attach has copied them from a
 * form, so attach has to come before the other methods.
 */
#include "panels/ref_in_panel.h"

#include "panels/panel_command_codes.h"
#include "toolkit/lock_in_component_tools.h"

#include <QLabel>
#include <QPushButton>

using tools = lock_in_component_tools;

namespace {

enum slope { ttl_rising = 0, ttl_falling = 1, sine_reference = 2 };
enum impedance { fifty_ohm = 0, one_megohm = 1 };

} // namespace

ref_in_panel::ref_in_panel(QWidget *parent, const QVector<component_entry> &entries, int channel, bool indexed)
    : parameter_panel(parent, entries, channel),
      indexed(indexed)
{
}

void ref_in_panel::attach(const ref_in_widgets &form_widgets)
{
    widgets = form_widgets;
    show_title();
    add_kind(0, value_type::integer, slope_entry, 1, [this](int, double slope) { show_slope(int(slope)); });
    add_kind(1, value_type::integer, impedance_entry, 1,
             [this](int, double impedance) { show_impedance(int(impedance)); });
    // The impedance gets no start value here, so its buttons keep the state the form gave them
    // until a value is shown.
    if (entry(slope_entry).flag)
        show_slope(ttl_rising);

    for (QPushButton *button : {widgets.ttl_pos, widgets.ttl_neg, widgets.sine})
        connect(button, &QPushButton::clicked, this, &ref_in_panel::ref_in_button_handle_slot);
    for (QPushButton *button : {widgets.low_impedance, widgets.high_impedance})
        connect(button, &QPushButton::clicked, this, &ref_in_panel::impedance_button_handle_slot);

    const QString section = QStringLiteral("Ref Inputs");
    load_notes({
        {section,
         QStringLiteral("Slope"),
         {widgets.ttl_pos->objectName(), widgets.ttl_neg->objectName(), widgets.sine->objectName()}},
        {section,
         QStringLiteral("Impedance"),
         {widgets.low_impedance->objectName(), widgets.high_impedance->objectName()}},
    });
}

void ref_in_panel::show_title()
{
    // Channels count from 0 and titles from 1: channel 0 reads "Ref In 1".
    widgets.title->setText(QStringLiteral("Ref In %1").arg(channel() + 1));
}

// A slope outside the three keeps the checked button and is still the
// shown value, so the read-back compares with what was reported.
void ref_in_panel::show_slope(int slope)
{
    entry(slope_entry).value = slope;
    if (slope < ttl_rising || slope > sine_reference)
        return;
    // Past the range check exactly one comparison holds: slope 1 checks ttl_neg and clears the
    // other two.
    tools::set_checked_quiet(slope == ttl_rising, widgets.ttl_pos);
    tools::set_checked_quiet(slope == ttl_falling, widgets.ttl_neg);
    tools::set_checked_quiet(slope == sine_reference, widgets.sine);
}

void ref_in_panel::show_impedance(int impedance)
{
    entry(impedance_entry).value = impedance;
    tools::set_checked_quiet(impedance == fifty_ohm, widgets.low_impedance);
    // Unlike the slope there is no range check: a reported 3 is stored as 3 and checks the
    // high-impedance button.
    tools::set_checked_quiet(impedance != fifty_ohm, widgets.high_impedance);
}

void ref_in_panel::ref_in_button_handle_slot(bool)
{
    // ttl_pos has no test of its own; it is the case left when the sender is neither of the other
    // two.
    int slope = ttl_rising;
    if (sender() == widgets.ttl_neg)
        slope = ttl_falling;
    else if (sender() == widgets.sine)
        slope = sine_reference;
    show_slope(slope);
    // The last argument decides whether the channel number goes with the command; for the slope
    // the creator of the panel chose it through indexed.
    send(command(command_rslp, {QString::number(slope)}, 0, indexed));
}

// The instrument takes the first reference input's impedance without a
// channel number and every other one's with it.
void ref_in_panel::impedance_button_handle_slot(bool)
{
    const int impedance = sender() == widgets.high_impedance ? one_megohm : fifty_ohm;
    show_impedance(impedance);
    send(command(command_refz, {QString::number(impedance)}, 0, channel() != 0));
}
