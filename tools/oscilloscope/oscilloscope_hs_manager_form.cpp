/*
 * Builds the oscilloscope window by describing its pages and object names in a layout record,
 * letting chart_side create the widgets from it, and then adding two icon buttons to the chart
 * strip. Resources are registered first, because the icon paths lead into them.
 */
#include "tools/oscilloscope/oscilloscope_hs_manager_form.h"

#include "tools/oscilloscope/oscilloscope_resources.h"

#include <QIcon>
#include <QLayout>
#include <QPushButton>

namespace {

// The strip must already have a layout, since the button is added to it without a test. The strip
// is also the button's parent and deletes it.
QPushButton *strip_button(QWidget *strip, const char *name, const char *icon)
{
    auto *button = new QPushButton(strip);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(35, 35);
    button->setIconSize(QSize(24, 24));
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    strip->layout()->addWidget(button);
    return button;
}

} // namespace

void oscilloscope_hs_manager_form::setup_ui(QWidget *window)
{
    init_oscilloscope_resources();
    const analyser_window_form::layout layout = {
        "oscilloscope_hs_manager",
        "zoom_widget",
        "auto_button",
        "zoom_widget_2",
        {
            {"tool_bar_trigger_button", ":/tab/icon/tab/1.png", "&Configure", "tool_bar_separator_2"},
            {"tool_bar_measure_tab_button", ":/tab/icon/tab/3.png", "&Measure", nullptr},
            {"tool_bar_cursor_button", ":/tab/icon/tab/2.png", "&Save", "tool_bar_separator_1"},
        },
        {{"tool_bar_separator_2", 0}, {"tool_bar_separator_1", 1}},
    };
    chart_side.setup_ui(window, layout);
    // These calls need launch_widget and its layout, so they come after chart_side.setup_ui.
    run_button = strip_button(chart_side.launch_widget, "run_button", ":/scope/icon/scope/run.png");
    single_button = strip_button(chart_side.launch_widget, "single_button", ":/scope/icon/scope/single_off.png");
}
