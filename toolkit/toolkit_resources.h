#pragma once

// Registers the toolkit's compiled-in resources (switch and panel icons under
// ":/lock_in/icon/lock_in/", chart icons under ":/scope/icon/scope/", the
// read-out tiles' frame and close icon under ":/numeric_type/" and
// ":/main_window/", help notes under ":/notes/", the Qt Quick caption and
// line under ":/qml/qml/"). They live in a static library, so the linker
// keeps them only when this is called; the toolkit calls it before its own
// first use, and it is safe to call again.
void init_toolkit_resources();
