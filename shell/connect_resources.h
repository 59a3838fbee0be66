#pragma once

// Registers the painted images of the instrument page, the function menu and
// the about box. They live in a static library, so the linker keeps them only
// when this is called; safe to call again.
void init_connect_resources();
