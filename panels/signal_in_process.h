#pragma once

#include "panels/signal_in_panel.h"

class signal_in_process_form;

// The block-picture page of one signal input: the controls of the input
// panel over the picture of its signal path (voltage or current input).
// The window builds one per input for the signal-input view, and one for the
// demodulator view that follows the viewed demodulator's signal source
// (kind 1): a signal input ("Sigin<n>") switches the page to that input,
// any other source hides the input and shows the source's name.
//
// Description: 9 entries, entry k for kind k: 0 sources, 1 the
// demodulators' signal sources (the demodulator view's page only),
// 2 ranges (voltage, then current), 3 shield, 4 impedance, 5 coupling,
// 6 and 7 levels, 8 overload. The read-back reports when kind 1 was shown:
// the page may show another input then (channel()), whose values the window
// sets at once.
class signal_in_process : public signal_in_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<9>;

    signal_in_process(QWidget *parent, const panel_description &description, int channel, bool indexed);
    ~signal_in_process() override;

    using parameter_panel::channel;
    using parameter_panel::set_channel;
    // The inputs the window has panels for; a demodulator on any other
    // input shows that input's name and no controls.
    void set_input_count(int count);

public slots:
    void signal_inputs_combobox_handle_slot(int index);

protected:
    void source_shown(int index, bool current_input) override;
    void channel_changed() override;

private:
    void show_demod_source(int index);

    signal_in_process_form *form;
    int input_count = 0xFFFF;
};
