#pragma once

#include "panels/osci_panel.h"

class osci_list_form;

// The panel of one oscillator in the lock-in window's "Oscillators" tab; the
// window builds one per oscillator (channel 0, 1, ...) with the same
// description. The loop bandwidth mode is one setting of the instrument: the
// second oscillator's panel never shows it and its page never sends it.
class osci_list : public osci_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<6>;

    osci_list(QWidget *parent, const panel_description &description, int channel);
    ~osci_list() override;

    using parameter_panel::apply_page_settings;

protected:
    std::vector<page_key> page_keys(int channel) const override;

private:
    osci_list_form *form;
};
