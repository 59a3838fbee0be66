/*
 * Fills the shared analyser form with a two-page side menu for the FFT and spectrum windows, then
 * appends an icon-only run button to the launch strip that form has just created.
 */
#include "tools/analyser/spectrum_window_form.h"

#include <QIcon>
#include <QLayout>
#include <QPushButton>

void spectrum_window_form::setup_ui(QWidget *window, const char *window_name)
{
    const analyser_window_form::layout layout = {
        window_name,
        "chart_tool_widget",
        "chart_auto_scale_display_button",
        "chart_launch_widget",
        {
            {"tool_bar_trigger_button", ":/tab/icon/tab/1.png", "&Configure", nullptr},
            {"tool_bar_save_button", ":/tab/icon/tab/2.png", "&Save", nullptr},
        },
        {},
    };
    chart_side.setup_ui(window, layout);
    chart_run_button = new QPushButton(chart_side.launch_widget);
    chart_run_button->setObjectName(QStringLiteral("chart_run_button"));
    chart_run_button->setFixedSize(35, 35);
    chart_run_button->setIconSize(QSize(24, 24));
    chart_run_button->setIcon(QIcon(QStringLiteral(":/scope/icon/scope/idle.png")));
    // The button joins the strip through the layout chart_side.setup_ui gave it, so that call has
    // to come first.
    chart_side.launch_widget->layout()->addWidget(chart_run_button);
}
