/*
 * Builds the form of one reference input as a column of fixed-size strips: title, slope and
 * impedance. Controls are placed by coordinates inside their strip, while the column places the
 * strips. A whole row can therefore be hidden through slope_widget or impedance_widget, and the
 * layout closes the gap.
 */
#include "panels/ref_in_list_form.h"

#include "panels/panel_form_tools.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;
const QSize strip_size(225, line_height);

} // namespace

void ref_in_list_form::setup_ui(QWidget *panel)
{
    // Three strips of 25 with two gaps of 5 take 85 of the 92 pixels in height.
    form::setup_root(panel, QStringLiteral("ref_in_list"), QSize(227, 92));
    // No taller than its rows: the section stacks the inputs from its top.
    panel->setMaximumSize(227, 92);
    ref_in_page = form::make<QWidget>(panel, QStringLiteral("ref_in_page"));
    form::bare_grid(panel)->addWidget(ref_in_page, 0, 0);
    // Passing the page to the constructor installs the layout on it and gives the page ownership.
    auto *column = new QVBoxLayout(ref_in_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    ref_in_panel::ref_in_widgets &w = widgets;

    QWidget *title_widget = form::strip(ref_in_page, column, QStringLiteral("title_widget"), strip_size);
    w.title = form::label(title_widget, QStringLiteral("ref_inputs_sign_label"), QStringLiteral("Ref In "),
                          {20, 0, 141, line_height});

    slope_widget = form::strip(ref_in_page, column, QStringLiteral("slope_widget"), strip_size);
    form::label(slope_widget, QStringLiteral("external_slope_label"), QStringLiteral("Slope"), {10, 0, 40, line_height});
    w.ttl_pos = form::option_button(slope_widget, QStringLiteral("ttl_pos_slope_button"), QStringLiteral("TTLpos"),
                                    {55, 0, 50, line_height});
    // Only a starting state that matches no reported value yet. The three buttons are not grouped
    // here, so checking another one does not clear this one by itself.
    w.ttl_pos->setChecked(true);
    w.ttl_neg = form::option_button(slope_widget, QStringLiteral("ttl_neg_slope_button"), QStringLiteral("TTLneg"),
                                    {110, 0, 50, line_height});
    // Ends at 165 + 50 = 215, inside the strip's 225; a wider button or a fourth one would be cut
    // off at the strip's edge.
    w.sine = form::option_button(slope_widget, QStringLiteral("sine_slope_button"), QStringLiteral("Sine"),
                                 {165, 0, 50, line_height});

    impedance_widget = form::strip(ref_in_page, column, QStringLiteral("impedance_widget"), strip_size);
    form::label(impedance_widget, QStringLiteral("ref_impedance_all_list_page_label"), QStringLiteral("Imepdance"),
                {10, 0, 70, line_height});
    w.low_impedance = form::option_button(impedance_widget, QStringLiteral("ref_low_impedance_all_list_page_button"),
                                          QStringLiteral("50Ohm"), {90, 0, 60, line_height});
    w.low_impedance->setChecked(true);
    w.high_impedance = form::option_button(impedance_widget,
                                           QStringLiteral("ref_high_impedance_all_list_page_button"),
                                           QStringLiteral("1MOhm"), {155, 0, 60, line_height});
    // Takes up the height left over, so the strips stay together at the top when a row is hidden.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    form::set_form_tooltip(w.ttl_pos, QStringLiteral("外部输入信号为方波时选择此项"));
    form::set_form_tooltip(w.ttl_neg, QStringLiteral("外部输入信号为方波时选择此项"));
    form::set_form_tooltip(w.sine, QStringLiteral("外部输入信号为正弦波时选择此项"));
}
