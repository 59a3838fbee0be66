#pragma once

// Registers the analyser windows' shared icons (marker toggles under
// ":/scope/icon/scope/", page buttons and side handles under
// ":/tab/icon/tab/"). They live in a static library, so the linker keeps them
// only when this is called; it is safe to call again.
void init_analyser_resources();
