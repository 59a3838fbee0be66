#pragma once

#include "tools/aux/output_panel_figures.h"

class QWidget;

// The face of an output panel, built in code: a heading row and one row per
// output channel, each drawing the output equation
//   Output = ( Source / Sensitivity + Offset ) x Expand x 10V
// with the result field and a -10 V .. +10 V level bar beside it. Controls
// sit at fixed places; the panel logic finds them by object name (prefix,
// role, 1-based row number). The form connects nothing.
class output_panel_form
{
public:
    // The sensitivity items every row shows until the panel installs the
    // instrument's list: 2 V down to 1 nV.
    static constexpr int static_sensitivity_items = 29;

    static void setup_ui(QWidget *panel, const output_panel_figures &figures);
};
