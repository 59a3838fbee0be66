#pragma once

#include "panels/ref_in_panel.h"

class ref_in_process_form;

// The block-picture page of one reference input, titled "Ref In " and its
// number. The window builds one per reference input and one more for the
// reference-input view, which it switches with set_channel. Without an
// impedance choice the page shows the slope controls alone in its middle.
class ref_in_process : public ref_in_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<2>;

    ref_in_process(QWidget *parent, const panel_description &description, int channel, bool indexed);
    ~ref_in_process() override;

    using parameter_panel::channel;
    using parameter_panel::set_channel;

protected:
    void channel_changed() override;

private:
    ref_in_process_form *form;
};
