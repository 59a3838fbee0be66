/*
 * Builds the oscillator page as absolutely placed widgets inside a fixed 211 x 211 square.
 * setup_ui puts two siblings into that square, a picture at the back and a frame with the controls
 * above it, and leaves pointers to the widgets in the form's members and its widgets record. The
 * external and internal blocks start at the same point, so the order of creation decides which one
 * lies on top. The comboboxes get no rows and no signal is connected here.
 */
#include "panels/osci_process_form.h"

#include "panels/panel_form_tools.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;

// The button is checkable but joins no button group here, so checking Int does not by itself
// uncheck Ext; whoever uses the pair has to keep them in step.
QPushButton *mode_button(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *button = form::make<QPushButton>(parent, name, geometry);
    button->setText(text);
    button->setCheckable(true);
    return button;
}

// The text is only a starting display, put in before a real value is shown.
QLineEdit *frequency_edit(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *edit = form::make<QLineEdit>(parent, name, geometry);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setText(QStringLiteral("1.000 khz"));
    return edit;
}

} // namespace

// Must run before any of the form's pointers are used, as they are null until then. The form has
// no destructor that deletes the widgets; their lifetime follows the panel they are built under.
void osci_process_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("osci_process"), QSize(211, 211));
    oscillators_status_widget = form::make<QWidget>(panel, QStringLiteral("oscillators_status_widget"));
    // The children are placed by coordinates, so the square must not grow or shrink with the grid
    // cell that holds it.
    oscillators_status_widget->setFixedSize(211, 211);
    form::bare_grid(panel)->addWidget(oscillators_status_widget, 0, 0);
    osc_layout_widget =
        form::make<QWidget>(oscillators_status_widget, QStringLiteral("osc_layout_widget"), {0, 0, 210, 210});
    // A style sheet without a selector also applies to a widget's descendants. The controls
    // therefore sit in osc_frame, a sibling of this widget, and do not each draw the picture.
    osc_layout_widget->setStyleSheet(QStringLiteral("border-image: url(:/lock_in/icon/lock_in/7-2.png);"));
    osc_frame = form::make<QFrame>(oscillators_status_widget, QStringLiteral("osc_frame"), {0, 0, 211, 211});
    osc_frame->setFrameShape(QFrame::StyledPanel);
    osc_frame->setFrameShadow(QFrame::Raised);
    osc_frame->raise();
    osci_panel::oscillator_widgets &w = widgets;

    w.oscillators_label =
        form::label(osc_frame, QStringLiteral("oscillators_label"), QStringLiteral("Osc "), {10, 10, 55, line_height});

    w.reference_mode_widget =
        form::make<QWidget>(osc_frame, QStringLiteral("reference_mode_widget"), {70, 20, 141, 51});
    form::label(w.reference_mode_widget, QStringLiteral("reference_mode_label"), QStringLiteral("Ref Mode"),
                {10, 0, 71, line_height});
    w.int_ref_mode_button = mode_button(w.reference_mode_widget, QStringLiteral("int_ref_mode_button"),
                                        QStringLiteral("Int"), {5, 25, 61, line_height});
    w.int_ref_mode_button->setChecked(true);
    w.ext_ref_mode_button = mode_button(w.reference_mode_widget, QStringLiteral("ext_ref_mode_button"),
                                        QStringLiteral("Ext"), {75, 25, 61, line_height});

    // Runs from y 70 to 180 in the frame, where the bandwidth row begins.
    w.osc_ext_mode_widget = form::make<QWidget>(osc_frame, QStringLiteral("osc_ext_mode_widget"), {0, 70, 211, 110});
    w.reference_source_combobox =
        form::make<QComboBox>(w.osc_ext_mode_widget, QStringLiteral("reference_source_combobox"), {10, 70, 81, line_height});
    form::label(w.osc_ext_mode_widget, QStringLiteral("external_frequency_label"), QStringLiteral("Ext Freq"),
                {100, 45, 81, line_height});
    w.external_frequency_value_edit = frequency_edit(w.osc_ext_mode_widget, QStringLiteral("external_frequency_value_edit"),
                                                     {100, 70, 81, line_height});
    // Two separate locks: if the edit is enabled later, for example to change its look, read-only
    // still keeps the user from typing into it.
    w.external_frequency_value_edit->setEnabled(false);
    w.external_frequency_value_edit->setReadOnly(true);
    w.pll_status_widget =
        form::make<QWidget>(w.osc_ext_mode_widget, QStringLiteral("pll_status_widget"), {182, 70, 25, line_height});
    w.pll_status = form::make<QWidget>(w.pll_status_widget, QStringLiteral("pll_status"), {0, 0, 25, line_height});
    ref_in_line = form::make<QFrame>(w.osc_ext_mode_widget, QStringLiteral("ref_in_line"), {0, 20, 45, 1});
    ref_in_line->setFrameShape(QFrame::HLine);
    ref_in_line->setFrameShadow(QFrame::Sunken);
    ref_in_line->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));

    // Created after the external block and placed over it, which matches the Int button being
    // checked at the start. Neither block is hidden here, so switching modes means changing their
    // visibility from outside.
    w.osc_int_mode_widget = form::make<QWidget>(osc_frame, QStringLiteral("osc_int_mode_widget"), {0, 70, 211, 111});
    form::label(w.osc_int_mode_widget, QStringLiteral("internal_frequency_label"), QStringLiteral("Int Freq"),
                {10, 45, 81, line_height});
    w.internal_frequency_value_edit = frequency_edit(w.osc_int_mode_widget, QStringLiteral("internal_frequency_value_edit"),
                                                     {10, 70, 81, line_height});

    // Created after the internal block, whose height of 111 reaches one pixel into this row (70 +
    // 111 = 181), so the row stays on top there.
    w.bandwidth_widget = form::make<QWidget>(osc_frame, QStringLiteral("bandwidth_widget"), {0, 180, 180, line_height});
    w.bandwidth_widget->setFixedHeight(line_height);
    w.bandwidth_widget->setMaximumWidth(225);
    form::label(w.bandwidth_widget, QStringLiteral("bandwidth_label"), QStringLiteral("Bandwidth"),
                {10, 0, 70, line_height});
    w.bandwidth_combobox = form::combobox(w.bandwidth_widget, QStringLiteral("bandwidth_combobox"),
                                          {80, 0, 80, line_height});

    form::set_form_tooltip(w.int_ref_mode_button, QStringLiteral("内部参考：振荡器使用内部设置的频率。"));
    form::set_form_tooltip(w.ext_ref_mode_button, QStringLiteral("外部参考：振荡器通过锁相环跟踪外部参考信号。"));
    form::set_form_tooltip(w.internal_frequency_value_edit, QStringLiteral("参考为内部时，设置振荡器的内部频率。"));
}
