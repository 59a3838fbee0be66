#pragma once

// Registers the PID window's compiled-in resources (the control loop's
// picture ":/pid/icon/pid/1.png" and the window's style sheets). They live in
// a static library, so the linker keeps them only when this is called; it is
// safe to call again.
void init_pid_resources();
