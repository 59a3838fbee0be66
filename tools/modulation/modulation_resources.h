#pragma once

// Registers the modulation tool's compiled-in resources: the panels' block
// pictures (":/modem/icon/modem/am_fm.png", "pm.png", "am_generation.png",
// "fm_generation.png", "pm_generation.png") and the window's style sheet
// (":/qss/qss/modem_manager_style.qss"). They live in a static library,
// so the linker keeps them only when this is called; it is safe to call again.
void init_modulation_resources();
