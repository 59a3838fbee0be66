#pragma once

#include "panels/multi_freq_panel.h"

class multi_freq_process_form;

// The block-picture page of one demodulator's manual frequency, titled
// "Manual Freq " and the demodulator's number; switched with set_channel.
// Its description is the one entry of the frequency (flag, range in Hz).
class multi_freq_process : public multi_freq_panel
{
    Q_OBJECT

public:
    multi_freq_process(QWidget *parent, const component_entry &frequency, int channel);
    ~multi_freq_process() override;

    using parameter_panel::channel;
    using parameter_panel::set_channel;

protected:
    void channel_changed() override;

private:
    multi_freq_process_form *form;
};
