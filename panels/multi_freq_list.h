#pragma once

#include "panels/multi_freq_panel.h"

class multi_freq_list_form;

// The rows of the lock-in window's "Demod Manual Freq" tab: the manual
// demodulation frequency of each demodulator, up to eight.
//
// Description: 16 entries; entry r (r = 0 to 7) flags the present row r,
// entry 8 + r is row r's frequency (flag, range in Hz, shown value), as in
// every row panel: entry = column x 8 + row. Kind 0 of the setters is the
// manual frequency of the row.
class multi_freq_list : public multi_freq_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<16>;

    multi_freq_list(QWidget *parent, const panel_description &description);
    ~multi_freq_list() override;

    using parameter_panel::apply_page_settings;
    using parameter_panel::channel_count;

protected:
    std::vector<page_key> page_keys(int channel) const override;

private:
    multi_freq_list_form *form;
};
