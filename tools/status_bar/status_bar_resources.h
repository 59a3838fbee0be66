#pragma once

// Registers the status bar's icons (":/function_menu/icon/function_menu/13.png"
// and "14.png") and the API command log's logo. They live in a static
// library, so the linker keeps them only when this is called; it is safe to
// call again.
void init_status_bar_resources();
