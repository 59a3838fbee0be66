#pragma once

#include "tools/aux/output_channel_panel.h"

// The AUX output panel: four rows "Aux Out 1" .. "Aux Out 4" sending AXOS,
// AXDC, AXSN, AXOF and AXEX, with the help notes of section "AUX" and the
// settings-page keys "aux_source", "aux_voltage", "aux_offset", "aux_expand"
// and "aux_sensitivity".
class aux_output : public output_channel_panel
{
    Q_OBJECT

public:
    static constexpr int rows = 4;
    static const output_panel_figures output_figures;

    aux_output(QWidget *parent, const description_record &description);
};
