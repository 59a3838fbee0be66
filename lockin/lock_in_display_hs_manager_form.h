#pragma once

#include <array>

class QFrame;
class QLabel;
class QPushButton;
class QQuickWidget;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QWidget;

// The widgets of the lock-in window, built in code. Object names are those
// the code, the style sheets and the panels' containers go by.
class lock_in_display_hs_manager_form
{
public:
    // One view per button of the strip, in this order: All, DEM1 to DEM8,
    // OSC, Signal In, Ref In, Signal Out.
    static constexpr int view_count = 13;

    // A collapsible section of the all view, named by its prefix.
    struct section {
        const char *prefix;
        const char *title_text;
        int expanded_width;
        QWidget *widget = nullptr;       // prefix_all_list_page_widget
        QLabel *title = nullptr;         // prefix_titile_all_list_page_label
        QToolButton *zoom_button = nullptr; // prefix_zoom_all_list_page_button
        QWidget *name_strip = nullptr;   // prefix_name_all_list_page_widget, shown while folded
        QQuickWidget *caption = nullptr; // prefix_titile_zoom_quickwidget
        QWidget *status = nullptr;       // prefix_status_all_list_page_widget, receives the rows
    };
    // Positions in `sections`, left to right.
    enum section_index {
        signal_inputs,
        ref_inputs,
        oscillators,
        osc_multi_freq,
        demodulators,
        sample,
        sine_out,
        section_count
    };
    static constexpr int collapsed_width = 30;

    void setup_ui(QWidget *window);

    QWidget *lock_in_channel_widget = nullptr;
    std::array<QPushButton *, view_count> view_buttons{};
    QScrollArea *scroll_area = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QTabWidget *tab_widget = nullptr;

    // Page 0, the channel view: the block picture, the frames that receive
    // the channel view's pages and the lines between them.
    QWidget *demodulator_channel_widget = nullptr;
    QWidget *demodulator_layout_widget = nullptr;
    QFrame *signal_in_demodulators_page_frame = nullptr;
    QFrame *ref_in_demodulators_page_frame = nullptr;
    QFrame *equation_demodulators_page_frame = nullptr;
    QFrame *osc_demodulators_page_frame = nullptr;
    QFrame *demodulator_demodulators_page_frame = nullptr;
    QFrame *sample_demodulators_page_frame = nullptr;
    QQuickWidget *signal_input_line_quick_widget = nullptr;
    QQuickWidget *osc_line_quick_widget = nullptr;
    QQuickWidget *ref_in_line_quick_widget = nullptr;
    QQuickWidget *sample_line_1_quick_widget = nullptr;
    QQuickWidget *sample_line_2_quick_widget = nullptr;

    // Pages 1 to 4 and their containers.
    QWidget *osc_widget = nullptr;
    QWidget *osc_layout_osc_page_widget = nullptr;
    QWidget *mult_freq_layout_osc_page_widget = nullptr;
    QWidget *signal_in_widget = nullptr;
    QFrame *signal_in_signal_in_page_frame = nullptr;
    QWidget *ref_in_widget = nullptr;
    QWidget *ref_in_ref_in_page_widget = nullptr;
    QWidget *signal_out_widget = nullptr;
    QFrame *sine_signal_out_page_frame = nullptr;

    // Page 5, the all view.
    QWidget *all_list_widget = nullptr;
    QWidget *all_list_layout_widget = nullptr;
    std::array<section, section_count> sections{{
        {"signal_inputs", "Signal Inputs", 225},
        {"ref_inputs", "Ref Inputs", 225},
        {"oscillators", "Oscillators", 225},
        {"osc_multi_freq", "Demod Manual Freq", 150},
        {"demodulators", "Demodulators", 790},
        {"sample", "Sample", 310},
        {"sine_out", "Sine Out", 205},
    }};

private:
    void build_view_strip(QWidget *window);
    void build_channel_view();
    void build_view_pages();
    void build_all_view();
    void build_section(section &s);
};
