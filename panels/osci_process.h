#pragma once

#include "panels/osci_panel.h"

class osci_process_form;

// The block-picture page of one oscillator: the settings and read-outs of
// the oscillator panel over the picture of the reference path. The window
// builds one per oscillator and one more that a demodulator's block picture
// switches with set_channel. The page keeps the reference mode as 0 or 1 and
// tells the window about a new mode or source before its command.
class osci_process : public osci_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<6>;

    osci_process(QWidget *parent, const panel_description &description, int channel);
    ~osci_process() override;

    using parameter_panel::channel;
    using parameter_panel::set_channel;

signals:
    // Oscillator `channel` (0-based) now has `ref_mode` (1 internal, 0
    // external) and `ref_source`.
    void ref_area_update_signal(short channel, int ref_mode, int ref_source);

protected:
    int stored_mode(int mode) const override;
    bool redraws_kind(unsigned kind) const override;
    void reference_changed(int mode, int source) override;
    // The first source is the reference input: its line into the
    // multiplexer is drawn.
    void source_shown(int index) override;
    void channel_changed() override;

private:
    osci_process_form *form;
};
