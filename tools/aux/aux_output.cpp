/*
 * Supplies the figures that turn the shared output_channel_panel into the four-row AUX panel; all
 * behaviour stays in that base class.
 */
#include "tools/aux/aux_output.h"

const output_panel_figures aux_output::output_figures = {
    // form
    "aux_output", "aux_out_", QSize(740, 364), rows, "aux_input_label_2", "Aux Output", 90, "Aux Out %1", 10, true,
    // AXOS, AXDC, AXSN, AXOF, AXEX
    40, 41, 42, 43, 44,
    "AUX", "aux", "aux_",
};

aux_output::aux_output(QWidget *parent, const description_record &description)
    : output_channel_panel(parent, description, output_figures)
{
}
