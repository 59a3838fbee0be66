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
// The analyser windows' marker toggles, page buttons and side handles.
std::vector<image_entry> analyser_images();
// The oscilloscope's strip buttons and measurement-kind icons.
std::vector<image_entry> oscilloscope_images();
