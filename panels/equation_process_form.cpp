/*
 * Builds the frequency combination page at fixed pixel positions, as a picture of the sum with a
 * frame of captions and controls lying over it. The two terms repeat one pattern at different
 * heights, and equation_process collects their widgets into its terms array after setup_ui has
 * run. The numbers in the edits are sample texts that the panel overwrites as it shows values.
 */
#include "panels/equation_process_form.h"

#include "panels/panel_form_tools.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;

} // namespace

void equation_process_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("equation_process"), QSize(401, 213));
    equation_page_widget = form::make<QWidget>(panel, QStringLiteral("equation_page_widget"));
    form::bare_grid(panel)->addWidget(equation_page_widget, 0, 0);
    equation_layout_widget =
        form::make<QWidget>(equation_page_widget, QStringLiteral("equation_layout_widget"), {0, 0, 400, 210});
    equation_layout_widget->setFixedSize(400, 210);
    // Set on a widget without children, because the rule would also apply to child widgets; the
    // controls belong to the sibling frame instead.
    equation_layout_widget->setStyleSheet(QStringLiteral("border-image: url(:/lock_in/icon/lock_in/Equation.png);"));
    equation_page_frame =
        form::make<QFrame>(equation_page_widget, QStringLiteral("equation_page_frame"), {0, 0, 401, 211});
    equation_page_frame->setFrameShape(QFrame::StyledPanel);
    equation_page_frame->setFrameShadow(QFrame::Raised);
    // Keeps the frame above the picture, which covers nearly the same area.
    equation_page_frame->raise();
    QFrame *f = equation_page_frame;

    // equation_process replaces this with the title and its number.
    equation_title_label = form::label(f, QStringLiteral("equation_title_label"), QStringLiteral("Freq Combine "),
                                       {10, 10, 120, line_height});
    form::label(f, QStringLiteral("source_page_label"), QStringLiteral("Source"), {145, 10, 45, line_height});
    form::label(f, QStringLiteral("order_label"), QStringLiteral("Order"), {250, 10, 41, line_height});
    form::label(f, QStringLiteral("math_label"), QStringLiteral("Math"), {320, 10, 41, line_height});
    form::label(f, QStringLiteral("f1_label"), QStringLiteral("F1"), {190, 25, 20, line_height});
    f1_freq_edit = form::centred_edit(f, QStringLiteral("f1_freq_edit"), QStringLiteral("1.133kHz"),
                                      {35, 70, 80, line_height});
    f1_source_combobox = form::make<QComboBox>(f, QStringLiteral("f1_source_combobox"), {120, 70, 90, line_height});
    f1_order_edit = form::centred_edit(f, QStringLiteral("f1_order_edit"), QStringLiteral("1"), {230, 70, 80, line_height});
    form::label(f, QStringLiteral("f2_label"), QStringLiteral("F2"), {190, 110, 20, line_height});
    // The second term uses the columns of the first, 85 pixels lower: 70 becomes 155, just as its
    // caption moves from 25 to 110.
    f2_freq_edit = form::centred_edit(f, QStringLiteral("f2_freq_edit"), QStringLiteral("1.133kHz"),
                                      {35, 155, 80, line_height});
    f2_source_combobox = form::make<QComboBox>(f, QStringLiteral("f2_source_combobox"), {120, 155, 90, line_height});
    f2_order_edit = form::centred_edit(f, QStringLiteral("f2_order_edit"), QStringLiteral("789.487 m"),
                                       {230, 155, 80, line_height});
}
