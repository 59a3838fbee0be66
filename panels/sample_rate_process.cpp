/*
 * Builds the page for a single trigger: the form creates the controls, attach connects them, and
 * the start values follow.
 */
#include "panels/sample_rate_process.h"

#include "panels/sample_rate_process_form.h"

#include <QLabel>

sample_rate_process::sample_rate_process(QWidget *parent, const panel_description &description, int channel)
    : sample_rate_panel(parent, description.entry_list(), description.clock_hz, channel),
      form(new sample_rate_process_form)
{
    form->setup_ui(this);
    form->trigger_label->setText(QStringLiteral("Trigger %1").arg(channel + 1));
    // The order is source, mode, rate, record; this description puts the rate before the modes,
    // hence 3 ahead of 2.
    attach({form->controls}, {1, 3, 2, 4});
    show_start_values(0);
}

sample_rate_process::~sample_rate_process()
{
    delete form;
}
