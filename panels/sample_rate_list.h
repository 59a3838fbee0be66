#pragma once

#include "panels/sample_rate_panel.h"

class sample_rate_list_form;

// The rows of the lock-in window's "Sample" tab: one row per trigger, of
// which the window marks the first present.
//
// Description: the sampling clock in Hz (the head) and 40 entries, five
// columns of eight rows (entry = column x 8 + row): 0 presence, 1 trigger
// sources, 2 trigger modes (the instrument's lists with their "empty"
// placeholders), 3 trigger rate (range in samples per second), 4 record.
class sample_rate_list : public sample_rate_panel
{
    Q_OBJECT

public:
    struct panel_description : panel_record<40> {
        double clock_hz = 0; // the "DMA_XY_CLK" value
    };

    sample_rate_list(QWidget *parent, const panel_description &description);
    ~sample_rate_list() override;

    using parameter_panel::apply_page_settings;
    using parameter_panel::channel_count;

protected:
    std::vector<page_key> page_keys(int channel) const override;
    // A stored rate becomes "HTSI" and "HTDL" with the divider it was saved
    // from; a rate without a valid divider is skipped and logged.
    QStringList page_commands(const QMap<QString, QString> &checked, const std::vector<page_key> &keys,
                              int channel) const override;

private:
    sample_rate_list_form *form;
};
