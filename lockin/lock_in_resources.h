#pragma once

// Registers the lock-in window's compiled-in resources (the block picture
// ":/lock_in/icon/lock_in/3-1.png" and the style sheets under ":/qss/qss/").
// They live in a static library, so the linker keeps them only when this is
// called; it is safe to call again.
void init_lock_in_resources();
