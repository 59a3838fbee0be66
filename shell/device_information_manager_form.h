#pragma once

#include <array>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QQuickWidget;
class QScrollArea;
class QTextEdit;
class QToolButton;
class QWidget;

// The widgets of the device window, built in code: four collapsible sections
// side by side in a scroll area. Object names are those of the window's
// slots and style sheet.
class device_information_manager_form
{
public:
    enum section_index { information, presets, communication, save_load, section_count };

    // One collapsible section: a bold title, the toggle button under it, the
    // content from 50 px down and, in its place while folded, a caption strip.
    struct section
    {
        const char *prefix;
        const char *title_text;
        const char *caption_name;
        int expanded_width;
        QWidget *widget = nullptr;
        QLabel *title = nullptr;
        QToolButton *button = nullptr;
        QWidget *content = nullptr;
        QWidget *strip = nullptr;
        QQuickWidget *caption = nullptr;
    };

    static constexpr int collapsed_width = 30;

    void setup_ui(QWidget *window);

    QScrollArea *information_scroll_area = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QWidget *empty_widget = nullptr;
    std::array<section, section_count> sections = {{
        {"information", "Information", "information_title_zoom_quickwidget", 300},
        {"presets", "Presets", "presets_title_zoom_quickwidget", 225},
        {"communication", "Communication", "communication_title_zoom_quickwidget", 300},
        {"status", "Save&Load", "save_load_title_zoom_quickwidget", 225},
    }};

    QLineEdit *manufacturer_edit = nullptr;
    QLabel *website_label = nullptr;
    QLabel *website_link_label = nullptr;
    QLineEdit *instrument_model_edit = nullptr;
    QLineEdit *serial_number_edit = nullptr;
    QTextEdit *revision_edit = nullptr;

    QLabel *communication_model_label = nullptr;
    QComboBox *communication_model_combobox = nullptr;
    QWidget *network_widget = nullptr;
    QLineEdit *mac_address_edit = nullptr;
    QLineEdit *ip_address_edit = nullptr;
    QLineEdit *mask_address_edit = nullptr;
    QLineEdit *gateway_address_edit = nullptr;
    QLineEdit *service_port_edit = nullptr;

    QWidget *save_load_widget = nullptr;
    QGridLayout *gridLayout_3 = nullptr;

private:
    void build_section(section &s);
    void build_information(QWidget *content);
    void build_communication(QWidget *content);
    void build_save_load(section &s);
};
