#pragma once

// Registers the plotter's compiled-in style sheet
// ":/qss/qss/plotter_interface_light_style.qss". Safe to call again.
void init_plotter_resources();
