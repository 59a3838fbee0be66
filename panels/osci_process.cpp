/*
 * Adapts the shared oscillator logic to the block picture by overriding its hooks. The mode is
 * reduced to 0 or 1, kinds that alter the drawn path are marked for redrawing, and a user's change
 * is announced by a signal before its command is sent.
 */
#include "panels/osci_process.h"

#include "panels/osci_process_form.h"

#include <QFrame>
#include <QLabel>

namespace {

// Kinds 0 to 3 (mode, internal frequency, source, external frequency) change
// the reference path the window draws.
constexpr unsigned last_redrawn_kind = 3;

} // namespace

osci_process::osci_process(QWidget *parent, const panel_description &description, int channel)
    : osci_panel(parent, description.entry_list(), channel),
      form(new osci_process_form)
{
    form->setup_ui(this);
    // Needs the finished form: showing a source later reaches source_shown, which uses form
    // directly.
    attach(form->widgets);
    widgets.reference_mode_widget->setVisible(entry(reference_mode_entry).flag);
    widgets.bandwidth_widget->setVisible(entry(loop_bandwidth_entry).flag);
    // Zero is shown as the internal frequency; the external read-out keeps the form's own text.
    show_start_values(0, std::nullopt);
    connect_and_load_notes();
}

osci_process::~osci_process()
{
    delete form;
}

int osci_process::stored_mode(int mode) const
{
    return mode != 0 ? 1 : 0;
}

bool osci_process::redraws_kind(unsigned kind) const
{
    return kind <= last_redrawn_kind;
}

void osci_process::reference_changed(int mode, int source)
{
    emit ref_area_update_signal(short(channel()), mode, source);
}

void osci_process::source_shown(int index)
{
    form->ref_in_line->setVisible(index == 0);
}

void osci_process::channel_changed()
{
    // Writes the whole title instead of appending, because the channel can change repeatedly;
    // channel 2 gives "Osc 3".
    widgets.oscillators_label->setText(QStringLiteral("Osc %1").arg(channel() + 1));
}
