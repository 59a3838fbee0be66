#pragma once

// Registers the analyser windows' shared icons (marker toggles under
// ":/scope/icon/scope/", page buttons and side handles under
// ":/tab/icon/tab/") and the FFT and spectrum windows' style sheet
// ":/qss/qss/frequency_spectrum_interface_light_style.qss" with its dark
// twin. They live in a static library, so the linker keeps them
// only when this is called; it is safe to call again.
void init_analyser_resources();
