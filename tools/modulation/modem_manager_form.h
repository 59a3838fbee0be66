#pragma once

#include <array>

class QLabel;
class QPushButton;
class QQuickWidget;
class QScrollArea;
class QToolButton;
class QWidget;

// The widgets of the modulation window, built in code: the CH-1 / CH-2
// column beside a scrolled page with the Generation and the Modulation
// section and the containers the window model fills with panels.
class modem_manager_form
{
public:
    // A section that folds to a strip showing its name.
    struct section {
        const char *prefix;
        const char *title_text;
        int expanded_width;
        int status_width;
        QWidget *page = nullptr;            // prefix_page_widget, whose width folds
        QWidget *widget = nullptr;          // generation_widget / modem_widget
        QLabel *title = nullptr;            // prefix_titile_label
        QToolButton *zoom_button = nullptr; // prefix_zoom_page_button
        QWidget *status = nullptr;          // prefix_status_page_widget, holds the containers
        QWidget *name_strip = nullptr;      // prefix_name_page_widget, shown while folded
        QQuickWidget *caption = nullptr;    // prefix_titile_zoom_quickwidget
    };
    enum section_index { modulator, generation, section_count };
    static constexpr int collapsed_width = 30;

    void setup_ui(QWidget *window);

    QScrollArea *scroll_area = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QWidget *channel_widget = nullptr;
    QPushButton *ch_1_button = nullptr;
    QPushButton *ch_2_button = nullptr;
    QWidget *generation_page_widget = nullptr;
    QWidget *modem_layout_widget = nullptr;
    QWidget *modulator_page_widget = nullptr;
    std::array<section, section_count> sections{{
        {"modulator", "Modulate", 1280, 1280},
        {"generation", "Generator", 550, 545},
    }};

    // The panel containers.
    QWidget *mod_list_widget = nullptr;
    QWidget *demod_list_widget = nullptr;
    QWidget *mod_process_widget = nullptr;
    QWidget *mod_demod_result_widget = nullptr;
    QWidget *generation_list_widget = nullptr;
    QWidget *generation_process_widget = nullptr;

private:
    void build_channel_column(QWidget *parent);
    void build_section(section &s, QWidget *page, const char *widget_name);
    void build_modulation_containers();
    void build_generation_containers();
};
