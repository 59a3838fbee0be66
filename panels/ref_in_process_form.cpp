/*
 * Lays out the reference input's page at fixed pixel positions over a background picture. The
 * widgets hang in a chain of panel, page, frame and two button strips, and the pointers that the
 * owner needs later are kept in members. ref_in_process calls setup_ui once, then adjusts the
 * strips and passes widgets on to attach.
 */
#include "panels/ref_in_process_form.h"

#include "panels/panel_form_tools.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;

} // namespace

void ref_in_process_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("ref_in_process"), QSize(170, 210));
    // The fixed size keeps the grid from stretching the page, so the coordinates below stay
    // aligned with the picture.
    QWidget *page = form::make<QWidget>(panel, QStringLiteral("ref_in_page_widget"), {0, 0, 170, 210});
    page->setFixedSize(170, 210);
    form::bare_grid(panel)->addWidget(page, 0, 0);
    // This picture is a start value: ref_in_process sets the style sheet again once it knows
    // whether there is an impedance choice.
    ref_in_layout_widget = form::picture(page, QStringLiteral("ref_in_layout_widget"), {0, 0, 170, 210},
                                         QStringLiteral(":/lock_in/icon/lock_in/ref_in_2.png"));
    ref_in_ref_in_page_frame = form::page_frame(page, QStringLiteral("ref_in_ref_in_page_frame"), {0, 0, 170, 210});
    QFrame *frame = ref_in_ref_in_page_frame;
    // A reference, not a copy: the pointers assigned through w must land in the member that attach
    // receives.
    ref_in_panel::ref_in_widgets &w = widgets;

    // The text ends without a number; show_title replaces it with the channel's title.
    w.title = form::label(frame, QStringLiteral("ref_inputs_sign_label"), QStringLiteral("Ref In "),
                          {10, 10, 111, line_height});
    external_slope_label =
        form::label(frame, QStringLiteral("external_slope_label"), QStringLiteral("Slope"), {35, 40, 61, line_height});
    external_slope_label->setAlignment(Qt::AlignCenter);
    // Button positions are relative to this strip, so moving the strip moves the three together.
    // They sit at 0, 25 and 50 and end at 75, within its height of 79.
    slope_widget = form::make<QWidget>(frame, QStringLiteral("slope_widget"), {35, 120, 61, 79});
    slope_widget->setMaximumSize(61, 81);
    w.ttl_pos = form::option_button(slope_widget, QStringLiteral("ttl_pos_slope_button"), QStringLiteral("TTLpos"),
                                    {0, 0, 61, line_height});
    w.ttl_pos->setChecked(true);
    w.ttl_neg = form::option_button(slope_widget, QStringLiteral("ttl_neg_slope_button"), QStringLiteral("TTLneg"),
                                    {0, 25, 61, line_height});
    w.sine = form::option_button(slope_widget, QStringLiteral("sine_slope_button"), QStringLiteral("Sine"),
                                 {0, 50, 61, line_height});
    // The page's slope buttons keep the default cursor.
    for (QPushButton *button : {w.ttl_pos, w.ttl_neg, w.sine})
        button->unsetCursor();

    // The label is a sibling of the impedance strip, not its child, so hiding the column takes two
    // calls in ref_in_process.
    impedance_label = form::label(frame, QStringLiteral("impedance_label"), QStringLiteral("Impedance"),
                                  {100, 40, 65, line_height});
    impedance_label->setAlignment(Qt::AlignCenter);
    impedance_widget = form::make<QWidget>(frame, QStringLiteral("impedance_widget"), {105, 120, 61, 79});
    impedance_widget->setMaximumSize(61, 81);
    w.low_impedance = form::option_button(impedance_widget, QStringLiteral("ref_low_impedance_demodulators_page_button"),
                                          QStringLiteral("50Ohm"), {0, 0, 61, line_height});
    // attach shows no start impedance, so this line decides what the page displays before the
    // first value arrives.
    w.low_impedance->setChecked(true);
    w.high_impedance = form::option_button(impedance_widget,
                                           QStringLiteral("ref_high_impedance_demodulators_page_button"),
                                           QStringLiteral("1MOhm"), {0, 25, 61, line_height});

    // Both TTL buttons carry the same hint, to choose them for a square-wave input; the sine
    // button's hint names a sine input.
    form::set_form_tooltip(w.ttl_pos, QStringLiteral("外部输入信号为方波时选择此项"));
    form::set_form_tooltip(w.ttl_neg, QStringLiteral("外部输入信号为方波时选择此项"));
    form::set_form_tooltip(w.sine, QStringLiteral("外部输入信号为正弦波时选择此项"));
}
