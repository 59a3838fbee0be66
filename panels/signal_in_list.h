#pragma once

#include "panels/signal_in_panel.h"

class signal_in_list_form;

// The panel of one signal input in the lock-in window's "Signal Inputs" tab;
// the window builds one per input (channel 0, 1, ...). indexed: the
// commands carry the channel (the model table's inputs_indexed).
//
// Description: 8 entries: 0 sources (the instrument's list), 1 ranges
// (values: the voltage ranges, then the current ranges), 2 shield,
// 3 impedance (flagged when the instrument offers a choice), 4 coupling,
// 5 and 6 the lower and upper level, 7 overload; the flags of 0 to 4 show
// their strips. Kind 1 is accepted and ignored.
class signal_in_list : public signal_in_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<8>;

    signal_in_list(QWidget *parent, const panel_description &description, int channel, bool indexed);
    ~signal_in_list() override;

    using parameter_panel::apply_page_settings;

public slots:
    void signal_inputs_combobox_handle_slot(QString value);

protected:
    std::vector<page_key> page_keys(int channel) const override;
    // The source goes out before the range, whose index the instrument
    // reads in the list of its source; a range that list lacks is skipped
    // and logged.
    QStringList page_commands(const QMap<QString, QString> &checked, const std::vector<page_key> &keys,
                              int channel) const override;

private:
    signal_in_list_form *form;
};
