#pragma once

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
class tree_list_view_tools;

// The widgets of the numeric monitor, built in code: the scrollable tile area
// on the left and the 250 px "Measure Selection:" panel with the signal tree
// on the right.
class numeric_hs_manager_form
{
public:
    // The tile area is never narrower: three tiles fit in a row.
    static constexpr int tile_area_min_width = 1092;

    void setup_ui(QWidget *window);

    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QScrollArea *scroll_area = nullptr;
    QWidget *monitor_widget = nullptr;
    QGridLayout *gridLayout_8 = nullptr;
    // Placed by the tile layout in the slot after the last tile.
    QPushButton *auxiliary_button = nullptr;
    QWidget *monitor_display_class_widget = nullptr;
    QGridLayout *gridLayout_9 = nullptr;
    tree_list_view_tools *monitor_display_class_treeview = nullptr;
    QLabel *measure_selection_label = nullptr;
};
