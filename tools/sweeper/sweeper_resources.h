#pragma once

// Registers the sweeper's compiled-in style sheet
// ":/qss/qss/sweeper_interface_light_style.qss". Safe to call again.
void init_sweeper_resources();
