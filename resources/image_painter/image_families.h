#pragma once

// The families of images painted at build time, one per resource library.

#include "resources/image_painter/image_paint_tools.h"

// Toolkit icons: icon/lock_in/ and icon/scope/.
std::vector<image_entry> toolkit_images();
// The main window's logos, title-bar buttons and style-sheet arrow.
std::vector<image_entry> shell_images();
// The instrument page, the function menu and the about box.
std::vector<image_entry> connect_images();
// The lock-in window's block picture.
std::vector<image_entry> lockin_images();
// The PID window's picture of the control loop.
std::vector<image_entry> pid_images();
