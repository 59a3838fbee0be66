#pragma once

// Registers the main window's images and style sheet (":/logo/...",
// ":/main_window/...", ":/tab/...", ":/qss/..."). The resource objects live
// in a static library, so they are pulled in by this call; repeated calls
// are harmless.
void init_shell_resources();
