#pragma once

#include "panels/ref_in_panel.h"

class ref_in_list_form;

// The panel of one reference input in the lock-in window's "Ref Inputs" tab;
// the window builds one per reference input (channel 0, 1, ...) and passes
// indexed = true. A loaded "ref_in" page sends the slope and the impedance
// with the channel.
class ref_in_list : public ref_in_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<2>;

    ref_in_list(QWidget *parent, const panel_description &description, int channel, bool indexed);
    ~ref_in_list() override;

    using parameter_panel::apply_page_settings;

protected:
    std::vector<page_key> page_keys(int channel) const override;

private:
    ref_in_list_form *form;
};
