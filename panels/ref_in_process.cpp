/*
 * Builds the page of one reference input and fits it to the instrument: the impedance flag selects
 * the picture and decides whether the impedance column is visible. The form must create its
 * widgets before they are adjusted, and attach connects them last.
 */
#include "panels/ref_in_process.h"

#include "panels/panel_form_tools.h"
#include "panels/ref_in_process_form.h"

#include <QLabel>

namespace {

constexpr char picture_with_impedance[] = ":/lock_in/icon/lock_in/ref_in_2.png";
constexpr char picture_slope_only[] = ":/lock_in/icon/lock_in/ref_in.png";
constexpr int centred_slope_x = 75;

} // namespace

ref_in_process::ref_in_process(QWidget *parent, const panel_description &description, int channel, bool indexed)
    : ref_in_panel(parent, description.entry_list(), channel, indexed),
      form(new ref_in_process_form)
{
    form->setup_ui(this);
    const bool impedance = entry(impedance_entry).flag;
    form->ref_in_layout_widget->setStyleSheet(
        panel_form_tools::picture_style(QLatin1String(impedance ? picture_with_impedance : picture_slope_only)));
    form->impedance_label->setVisible(impedance);
    form->impedance_widget->setVisible(impedance);
    if (!impedance) {
        // Just x changes, from 35 to 75; label and buttons keep their heights of 40 and 120.
        form->external_slope_label->move(centred_slope_x, form->external_slope_label->y());
        form->slope_widget->move(centred_slope_x, form->slope_widget->y());
    }
    attach(form->widgets);
}

ref_in_process::~ref_in_process()
{
    // The form is no QObject, so no parent deletes it; its widgets belong to the panel's widget
    // tree.
    delete form;
}

void ref_in_process::channel_changed()
{
    show_title();
}
