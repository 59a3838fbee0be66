/*
 * Builds the widgets of the column panel in code and stores pointers to them for the panel class.
 * setup_ui nests a root widget and a vertical column in the panel, then adds the strips from top
 * to bottom, so the order of the calls is the order on screen. Within a strip the widgets stand at
 * fixed pixel positions. The lists stay empty and the title unfinished here: the panel's
 * constructor calls setup_ui first, and attach then fills and connects the widgets through the
 * stored pointers.
 */
#include "panels/signal_in_list_form.h"

#include "panels/panel_form_tools.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;
constexpr int strip_width = 225;

QFrame *raised_frame(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *frame = form::make<QFrame>(parent, name, geometry);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

} // namespace

void signal_in_list_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("signal_in_list"), QSize(225, 210));
    panel->setMaximumWidth(225);
    signal_inputs_status_all_list_page_widget =
        form::make<QWidget>(panel, QStringLiteral("signal_inputs_status_all_list_page_widget"));
    form::bare_grid(panel)->addWidget(signal_inputs_status_all_list_page_widget, 0, 0);
    QGridLayout *inner = form::bare_grid(signal_inputs_status_all_list_page_widget);
    inner->setObjectName(QStringLiteral("gridLayout_2"));
    // The layout has no parent here; addLayout below makes the grid its owner.
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    // Six strips of 180 px together and five gaps of 5 px make 205 px, within the panel's 210.
    column->setSpacing(5);
    inner->addLayout(column, 0, 0);
    QWidget *const root = signal_inputs_status_all_list_page_widget;
    signal_in_panel::input_widgets &w = widgets;

    QWidget *title_widget = form::strip(root, column, QStringLiteral("title_widget"), {strip_width, line_height});
    w.title = form::label(title_widget, QStringLiteral("signal_sign_label"), QStringLiteral("Signal "),
                          {20, 0, 141, line_height});

    w.source_strip = form::strip(root, column, QStringLiteral("input_source_widget"), {strip_width, line_height});
    form::label(w.source_strip, QStringLiteral("input_source_all_list_page_label"), QStringLiteral("Input Source"),
                {10, 0, 81, line_height});
    w.source = form::combobox(w.source_strip, QStringLiteral("input_source_all_list_page_combobox"),
                              {90, 0, 120, line_height});

    // Two rows share this strip: the range and its button at y 0 to 25, the bar and the lamp from
    // y 30 on, hence 55 px instead of line_height.
    w.range_strip = form::strip(root, column, QStringLiteral("range_widget"), {strip_width, 55});
    form::label(w.range_strip, QStringLiteral("gainall_list_page_label"), QStringLiteral("Range"),
                {10, 0, 51, line_height});
    w.range = form::combobox(w.range_strip, QStringLiteral("input_range_all_list_page_combobox"),
                             {90, 0, 70, line_height});
    w.range->setStyleSheet(QStringLiteral("font-size:12px;"));
    w.auto_range = form::icon_button(w.range_strip, QStringLiteral("auto_range_all_list_page_button"), {160, 0},
                                     QLatin1String(form::auto_off_icon), QLatin1String(form::auto_on_icon));
    w.bar_scale = raised_frame(w.range_strip, QStringLiteral("range_bar_ext_frame"), {90, 31, 90, 16});
    // Its parent is the scale, so its position counts from there: 1 px in from the edge, 14 px
    // high in 16. The width of 50 is a start value; place_range_bar positions the bar later.
    w.bar = raised_frame(w.bar_scale, QStringLiteral("range_bar_int_frame"), {1, 1, 50, 14});
    // The holder carries the help note and the lamp inside takes the alarm style, so the two stay
    // separate widgets.
    w.overload_lamp_holder =
        form::make<QWidget>(w.range_strip, QStringLiteral("range_overload_status_widget"), {185, 30, 18, 18});
    w.overload_lamp = form::make<QWidget>(w.overload_lamp_holder, QStringLiteral("range_overload_status"), {0, 0, 18, 18});

    w.shield_strip = form::strip(root, column, QStringLiteral("grounding_widget"), {strip_width, line_height});
    form::label(w.shield_strip, QStringLiteral("grounding_all_list_page_label"), QStringLiteral("Shield"),
                {10, 0, 40, line_height});
    w.ground = form::option_button(w.shield_strip, QStringLiteral("ground_all_list_page_button"),
                                   QStringLiteral("Ground"), {90, 0, 61, line_height});
    // Holds only until attach: with the shield flagged, show_shield(0) checks Float instead.
    w.ground->setChecked(true);
    w.floating = form::option_button(w.shield_strip, QStringLiteral("float_all_list_page_button"),
                                     QStringLiteral("Float"), {155, 0, 61, line_height});

    w.impedance_strip = form::strip(root, column, QStringLiteral("impedance_widget"), {strip_width, line_height});
    form::label(w.impedance_strip, QStringLiteral("impedance_all_list_page_label"), QStringLiteral("Impedance"),
                {10, 0, 70, line_height});
    w.low_impedance = form::option_button(w.impedance_strip, QStringLiteral("low_impedance_all_list_page_button"),
                                          QStringLiteral("50Ohm"), {90, 0, 61, line_height});
    w.low_impedance->setChecked(true);
    w.high_impedance = form::option_button(w.impedance_strip, QStringLiteral("high_impedance_all_list_page_button"),
                                           QStringLiteral("10MOhm"), {155, 0, 61, line_height});

    w.coupling_strip = form::strip(root, column, QStringLiteral("coupling_widget"), {strip_width, line_height});
    form::label(w.coupling_strip, QStringLiteral("coupling_all_list_page_label"), QStringLiteral("Coupling"),
                {10, 0, 51, line_height});
    // The object names and the captions are crossed: "ac_..." is the DC button.
    w.dc = form::option_button(w.coupling_strip, QStringLiteral("ac_all_list_page_button"), QStringLiteral("DC"),
                               {90, 0, 61, line_height});
    // With the coupling flagged, attach moves the check to AC through show_coupling(0).
    w.dc->setChecked(true);
    // Code that finds these buttons by object name must use the crossed names; attach avoids this
    // by asking the pointers for theirs.
    w.ac = form::option_button(w.coupling_strip, QStringLiteral("dc_all_list_page_button"), QStringLiteral("AC"),
                               {155, 0, 61, line_height});
}
