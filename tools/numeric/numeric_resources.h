#pragma once

// Registers the numeric monitor's style sheets (":/qss/qss/numeric_interface_*.qss").
// They live in a static library, so the linker keeps them only when this is
// called; it is safe to call again.
void init_numeric_resources();
