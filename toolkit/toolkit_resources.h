#pragma once

// Registers the toolkit's icons (":/lock_in/icon/lock_in/..."). The resource
// object lives in a static library, so it is pulled in by this call, not by
// a static initialiser; calling it more than once is harmless.
void init_toolkit_resources();
