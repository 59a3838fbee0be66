#pragma once

class QAbstractButton;
class QWidget;

// A panel section that folds to a narrow strip: while folded the panel and
// its companion are hidden, the container is narrow and the alternate widget
// (a vertical caption) is shown instead.
struct collapsible_panel {
    QWidget *panel = nullptr;          // visible exactly while expanded (the title label)
    QAbstractButton *toggle_button = nullptr;
    QWidget *container = nullptr;      // the section whose width changes
    QWidget *companion = nullptr;      // content hidden together with the panel
    QWidget *alternate = nullptr;      // caption strip shown while folded
    int collapsed_width = 0;
    int expanded_width = 0;
};

using collapsible_panel_record = collapsible_panel;
