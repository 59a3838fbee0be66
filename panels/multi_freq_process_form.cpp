/*
 * Builds the page in layers: a picture widget and a frame are siblings over the same area, and the
 * title, caption and edit sit inside the frame. Creation order matters, since Qt stacks later
 * siblings above earlier ones and the frame must lie over the picture. The positions are fixed
 * pixels relative to each widget's parent.
 */
#include "panels/multi_freq_process_form.h"

#include "panels/panel_form_tools.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;

} // namespace

void multi_freq_process_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("multi_freq_process"), QSize(211, 211));
    // Leaves the panel without a minimum of its own; the 211 by 211 minimum is set on the inner
    // widget and reaches the panel through the layout.
    panel->setMinimumSize(0, 0);
    QGridLayout *grid = form::bare_grid(panel);
    grid->setObjectName(QStringLiteral("gridLayout"));
    multi_freq_widget = form::make<QWidget>(panel, QStringLiteral("multi_freq_widget"));
    multi_freq_widget->setMinimumSize(211, 211);
    grid->addWidget(multi_freq_widget, 0, 0);

    multi_frequency_layout_widget =
        form::make<QWidget>(multi_freq_widget, QStringLiteral("multi_frequency_layout_widget"), {0, 0, 210, 210});
    // A style without a selector also applies to child widgets, which is why the frame is a
    // sibling and not a child of this one.
    multi_frequency_layout_widget->setStyleSheet(
        QStringLiteral("border-image: url(:/lock_in/icon/lock_in/7-3.png);"));
    multi_frequency_frame =
        form::make<QFrame>(multi_freq_widget, QStringLiteral("multi_frequency_frame"), {0, 0, 211, 211});
    multi_frequency_frame->setFrameShape(QFrame::StyledPanel);
    multi_frequency_frame->setFrameShadow(QFrame::Raised);

    // Placeholder text: multi_freq_process::channel_changed replaces all of it.
    multi_frequency_label = form::label(multi_frequency_frame, QStringLiteral("multi_frequency_label"),
                                        QStringLiteral("Manual Freq "), {10, 10, 140, line_height});
    // Starts at y 70 and ends at 70 + 141 = 211, the bottom of the frame. The edit's y of 70 in
    // here is therefore 140 in the frame.
    QWidget *value_page = form::make<QWidget>(multi_frequency_frame, QStringLiteral("multi_frequency_osc_page_widget"),
                                              {0, 70, 211, 141});
    form::label(value_page, QStringLiteral("multi_frequency_value_label"), QStringLiteral("Frequency"),
                {30, 45, 81, line_height});
    multi_frequency_value_edit = form::centred_edit(value_page, QStringLiteral("multi_frequency_value_edit"),
                                                    QStringLiteral("1.000 khz"), {30, 70, 81, line_height});
    form::set_form_tooltip(multi_frequency_value_edit, QStringLiteral("解调器的参考频率设置。"));
    value_page->raise();
    multi_frequency_label->raise();
}
