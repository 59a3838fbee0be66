/*
 * Supplies the figures that turn the shared output_channel_panel into the two-row CH panel; all
 * behaviour stays in that base class.
 */
#include "tools/aux/ch_output.h"

const output_panel_figures ch_output::output_figures = {
    // form
    "ch_output", "ch_out_", QSize(740, 175), rows, "ch_input_label_2", "Channel Output", 120, "Ch Out %1", 0, false,
    // FOUT, CHDC, SENS, COFP, CEXP
    35, 36, 37, 38, 39,
    "CHOUT", "ch_out", "ch_out_",
};

ch_output::ch_output(QWidget *parent, const description_record &description)
    : output_channel_panel(parent, description, output_figures)
{
}
