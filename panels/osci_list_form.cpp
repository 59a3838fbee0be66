/*
 * Builds the panel of one oscillator as a column of strips and collects the widgets that
 * osci_panel drives in its oscillator_widgets record. Each strip joins the column as it is made,
 * so the order of the blocks in setup_ui is the order on screen. Controls inside a strip have
 * fixed positions, while the strips themselves are laid out, so hiding one closes its gap. No
 * signals are connected here; osci_panel does that once the start values are shown.
 */
#include "panels/osci_list_form.h"

#include "panels/panel_form_tools.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;
// Controls on the right end at x 215, for example 135 + 80, which leaves a margin of 10.
constexpr int strip_width = 225;

// Makes one strip and appends it to the column. Only the maximum width is limited, so a strip can
// become narrower than 225; its children keep their positions and would then be cut off on the
// right.
QWidget *strip(QWidget *parent, QVBoxLayout *column, const QString &name, int height)
{
    QWidget *widget = form::make<QWidget>(parent, name);
    widget->setFixedHeight(height);
    widget->setMaximumWidth(strip_width);
    column->addWidget(widget);
    return widget;
}

// Makes a button that toggles by itself when clicked. No exclusive group ties the two mode buttons
// together; osci_panel::show_reference_mode sets both after each click to keep one of them
// checked.
QPushButton *mode_button(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *button = form::make<QPushButton>(parent, name, geometry);
    button->setText(text);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

void osci_list_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("osci_list"), QSize(225, 189));
    oscillators_status_widget = form::make<QWidget>(panel, QStringLiteral("oscillators_status_widget"));
    form::bare_grid(panel)->addWidget(oscillators_status_widget, 0, 0);
    QGridLayout *inner = form::bare_grid(oscillators_status_widget);
    inner->setObjectName(QStringLiteral("gridLayout_2"));
    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    inner->addLayout(column, 0, 0);
    QWidget *const root = oscillators_status_widget;
    // A reference, not a copy: what is assigned through w must end up in the member that osci_list
    // hands to attach.
    osci_panel::oscillator_widgets &w = widgets;

    // The whole strip is in the record because osci_list hides label and combo box together where
    // no bandwidth choice is offered.
    w.bandwidth_widget = strip(root, column, QStringLiteral("bandwidth_widget"), line_height);
    form::label(w.bandwidth_widget, QStringLiteral("bandwidth_label"), QStringLiteral("Bandwidth"),
                {10, 0, 121, line_height});
    w.bandwidth_combobox = form::combobox(w.bandwidth_widget, QStringLiteral("bandwidth_combobox"),
                                          {135, 0, 80, line_height});

    title_widget = strip(root, column, QStringLiteral("title_widget"), line_height);
    // The trailing space is needed: osci_panel::attach appends the number to this text, giving
    // "Osc 1" for channel 0.
    w.oscillators_label = form::label(title_widget, QStringLiteral("oscillators_label"), QStringLiteral("Osc "),
                                      {20, 0, 161, line_height});

    w.reference_mode_widget = strip(root, column, QStringLiteral("reference_mode_widget"), line_height);
    form::label(w.reference_mode_widget, QStringLiteral("reference_mode_label"), QStringLiteral("Ref Mode"),
                {10, 0, 71, line_height});
    w.int_ref_mode_button = mode_button(w.reference_mode_widget, QStringLiteral("int_ref_mode_button"),
                                        QStringLiteral("Int"), {90, 0, 60, line_height});
    // Only the look before start-up: show_start_values moves the check to "Ext" where the
    // reference mode entry is flagged.
    w.int_ref_mode_button->setChecked(true);
    w.ext_ref_mode_button = mode_button(w.reference_mode_widget, QStringLiteral("ext_ref_mode_button"),
                                        QStringLiteral("Ext"), {155, 0, 60, line_height});

    // Holds two lines, the second from y 30 to 55. It is one strip so that external mode shows or
    // hides source, frequency and lamp at once.
    w.osc_ext_mode_widget = strip(root, column, QStringLiteral("osc_ext_mode_widget"), 60);
    form::label(w.osc_ext_mode_widget, QStringLiteral("reference_source_label"), QStringLiteral("Source"),
                {10, 0, 121, line_height});
    w.reference_source_combobox = form::combobox(w.osc_ext_mode_widget, QStringLiteral("reference_source_combobox"),
                                                 {135, 0, 80, line_height});
    form::label(w.osc_ext_mode_widget, QStringLiteral("external_frequency_label"), QStringLiteral("Ext Freq"),
                {10, 30, 121, line_height});
    // Placed further left than the other controls to make room for the lamp: the edit ends at 189,
    // and the lamp runs from 190 to 215.
    w.external_frequency_value_edit = form::make<QLineEdit>(
        w.osc_ext_mode_widget, QStringLiteral("external_frequency_value_edit"), {108, 30, 81, line_height});
    // A read-out filled by show_external_frequency; osci_panel connects no slot to it, so typed
    // text would have no effect.
    w.external_frequency_value_edit->setEnabled(false);
    w.external_frequency_value_edit->setReadOnly(true);
    w.external_frequency_value_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w.external_frequency_value_edit->setText(QStringLiteral("1.000 khz"));
    // Two nested widgets of the same size: the help note is attached to the outer one's name, and
    // show_pll_status styles the inner one.
    w.pll_status_widget =
        form::make<QWidget>(w.osc_ext_mode_widget, QStringLiteral("pll_status_widget"), {190, 30, 25, line_height});
    w.pll_status = form::make<QWidget>(w.pll_status_widget, QStringLiteral("pll_status"), {0, 0, 25, line_height});

    // Takes turns with the external strip: show_reference_mode shows one and hides the other, so
    // the visible content is 25 or 60 pixels high here.
    w.osc_int_mode_widget = strip(root, column, QStringLiteral("osc_int_mode_widget"), line_height);
    form::label(w.osc_int_mode_widget, QStringLiteral("internal_frequency_label"), QStringLiteral("Int Freq"),
                {10, 0, 121, line_height});
    w.internal_frequency_value_edit = form::make<QLineEdit>(
        w.osc_int_mode_widget, QStringLiteral("internal_frequency_value_edit"), {135, 0, 80, line_height});
    w.internal_frequency_value_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w.internal_frequency_value_edit->setText(QStringLiteral("1.000 khz"));

    form::set_form_tooltip(w.int_ref_mode_button, QStringLiteral("内部参考：振荡器使用内部设置的频率。"));
    form::set_form_tooltip(w.ext_ref_mode_button, QStringLiteral("外部参考：振荡器通过锁相环跟踪外部参考信号。"));
    form::set_form_tooltip(w.internal_frequency_value_edit, QStringLiteral("参考为内部时，设置振荡器的内部频率。"));
    form::set_form_tooltip(w.external_frequency_value_edit, QStringLiteral("外部参考信号的频率。"));
}
