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
// The status bar's buttons and the API command log's logo.
std::vector<image_entry> status_bar_images();
// The parameter panels' block pictures (the auto button is the toolkit's).
std::vector<image_entry> panels_images();
// The modulation panels' block pictures.
std::vector<image_entry> modulation_images();
// The PID window's picture of the control loop.
std::vector<image_entry> pid_images();
// The analyser windows' marker toggles, page buttons and side handles.
std::vector<image_entry> analyser_images();
// The oscilloscope's strip buttons and measurement-kind icons.
std::vector<image_entry> oscilloscope_images();
