#pragma once

#include "panels/sample_rate_panel.h"

class sample_rate_process_form;

// The block-picture page of the trigger: the controls of one trigger row over
// the picture of the sample path (demodulators, buffer, PC), titled
// "Trigger " and the trigger's number. A loaded page reaches the instrument
// through the rows; the page follows by read-back.
//
// Description: the sampling clock in Hz (the head) and 5 entries: 0 the
// page (unused), 1 trigger sources, 2 trigger rate (range in samples per
// second), 3 trigger modes, 4 record.
class sample_rate_process : public sample_rate_panel
{
    Q_OBJECT

public:
    struct panel_description : panel_record<5> {
        double clock_hz = 0; // the "DMA_XY_CLK" value
    };

    sample_rate_process(QWidget *parent, const panel_description &description, int channel);
    ~sample_rate_process() override;

private:
    sample_rate_process_form *form;
};
