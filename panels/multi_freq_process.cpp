/*
 * Runs the single-edit frequency page; the form is built first because the title and attach use
 * its widgets.
 */
#include "panels/multi_freq_process.h"

#include "panels/multi_freq_process_form.h"

#include <QLabel>

multi_freq_process::multi_freq_process(QWidget *parent, const component_entry &frequency, int channel)
    : multi_freq_panel(parent, {frequency}, channel),
      form(new multi_freq_process_form)
{
    form->setup_ui(this);
    // Called directly so that the title already carries the starting channel: channel 0 reads
    // "Manual Freq 1".
    channel_changed();
    attach({form->multi_frequency_value_edit}, 0);
    if (entry(0).flag)
        show_row_frequency(0, 0);
}

multi_freq_process::~multi_freq_process()
{
    delete form;
}

void multi_freq_process::channel_changed()
{
    form->multi_frequency_label->setText(QStringLiteral("Manual Freq %1").arg(channel() + 1));
}
