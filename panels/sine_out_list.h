#pragma once

#include "panels/sine_out_panel.h"

class sine_out_list_form;

// The panel of one sine output in the lock-in window's "Sine Out" tab; the
// window builds one per output (channel 0, 1, ...). indexed: the commands
// carry the channel (the model table's outputs_indexed). The add-in mode,
// the TTL output and the sine switch are OFF/ON pairs; switching the output
// off also switches its modulation off. With a source list of three options
// the first one (off) hides the value strips.
class sine_out_list : public sine_out_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<9>;

    sine_out_list(QWidget *parent, const panel_description &description, int channel, bool indexed);
    ~sine_out_list() override;

    // A loaded "sine_out" page: "sine_impedance" is emitted at once as the
    // load, the other keys become one command text.
    void apply_page_settings(const QMap<QString, QString> &page, int channel);

protected:
    void switch_clicked(const QObject *button) override;
    void source_shown(int index) override;
    std::vector<page_key> page_keys(int channel) const override;

private:
    void show_add_mode(int on);
    void show_ttl_mode(int on);
    void show_sine_switch(int on);

    sine_out_list_form *form;
};
