#pragma once

#include "tools/aux/output_channel_panel.h"

// The CH output panel, twin of the AUX output panel: two rows "Ch Out 1" and
// "Ch Out 2" sending FOUT, CHDC, SENS, COFP and CEXP, with the help notes of
// section "CHOUT" and the settings-page keys "ch_out_source",
// "ch_out_voltage", "ch_out_offset", "ch_out_expand" and "ch_out_sensitivity".
class ch_output : public output_channel_panel
{
    Q_OBJECT

public:
    static constexpr int rows = 2;
    static const output_panel_figures output_figures;

    ch_output(QWidget *parent, const description_record &description);
};
