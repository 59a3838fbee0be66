#pragma once

// Registers the AUX window's compiled-in style sheet. It lives in a static
// library, so the linker keeps it only when this is called; it is safe to
// call again.
void init_aux_resources();
