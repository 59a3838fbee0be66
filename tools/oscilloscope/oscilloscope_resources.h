#pragma once

// Registers the oscilloscope's compiled-in resources: its strip and
// measurement-kind icons and the style sheets
// ":/qss/qss/oscilloscope_interface_light_style.qss" and its dark twin. Safe
// to call again.
void init_oscilloscope_resources();
