#pragma once

// Registers the panels' compiled-in resources (their pictures and icons under
// ":/lock_in/icon/lock_in/" and the style sheet
// ":/qss/qss/parameter_panels.qss"). They live in a static library, so the
// linker keeps them only when this is called; it is safe to call again.
void init_panels_resources();
