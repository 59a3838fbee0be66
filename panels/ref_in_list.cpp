/*
 * Ties the form of one reference input to the shared reference input panel. The constructor builds
 * the widgets, hides the slope or impedance row whose entry is not flagged, and only then attaches
 * them, since the form's pointers are null before setup_ui.
 */
#include "panels/ref_in_list.h"

#include "panels/panel_command_codes.h"
#include "panels/ref_in_list_form.h"

ref_in_list::ref_in_list(QWidget *parent, const panel_description &description, int channel, bool indexed)
    : ref_in_panel(parent, description.entry_list(), channel, indexed),
      form(new ref_in_list_form)
{
    form->setup_ui(this);
    form->slope_widget->setVisible(entry(slope_entry).flag);
    form->impedance_widget->setVisible(entry(impedance_entry).flag);
    attach(form->widgets);
}

ref_in_list::~ref_in_list()
{
    delete form;
}

std::vector<parameter_panel::page_key> ref_in_list::page_keys(int) const
{
    return {
        {QStringLiteral("impedance"), command_refz, indexed, page_value_rule::integer(0, 1)},
        {QStringLiteral("slope"), command_rslp, indexed, page_value_rule::integer(0, 2)},
    };
}
