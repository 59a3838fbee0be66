#pragma once

#include "panels/sine_out_panel.h"

class sine_out_process_form;

// The block-picture page of one sine output: its controls over the picture
// of the output's signal path, chosen by whether the output has add-in and
// TTL options. The add-in mode, the TTL output and the sine switch are icon
// switches. Where the source list holds "OFF", the sine switch chooses the
// source (option 0 or 1) instead; switching off from the page always
// switches the output's modulation off too. A loaded page reaches the
// instrument through the rows; the page follows by read-back.
class sine_out_process : public sine_out_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<9>;

    sine_out_process(QWidget *parent, const panel_description &description, int channel, bool indexed);
    ~sine_out_process() override;

protected:
    void switch_clicked(const QObject *button) override;
    void source_shown(int index) override;
    // An output without switch options: its switch is shown at once but the
    // read-back passes it over.
    bool follows_read_back(unsigned kind) const override;

private:
    bool switch_chooses_source() const;
    void show_add_mode(int on);
    void show_ttl_mode(int on);
    void show_sine_switch(int on);

    sine_out_process_form *form;
};
