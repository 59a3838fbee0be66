/*
 * Builds the fixed 650 x 230 page of one sine output, with every control placed at pixel
 * coordinates over a background picture. setup_ui creates the picture first, then a frame of the
 * same size that parents the labels, edits, switches and load buttons. The pointers end up in two
 * places: `widgets`, whose type comes from sine_out_panel, and the form's own members for the icon
 * switches and the labels that go with options. No signals are connected here, and the texts are
 * starting values for the panel to overwrite.
 */
#include "panels/sine_out_process_form.h"

#include "panels/panel_form_tools.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;

// The text arrives ready formatted, unit included: the amplitude edit starts with "1.000 mVrms",
// the offset edit with a bare "1.000".
QLineEdit *value_edit(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *edit = form::make<QLineEdit>(parent, name, geometry);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setText(text);
    return edit;
}

// A switch drawn as an icon: its state sets the icon.
QPushButton *switch_button(QWidget *parent, const QString &name, const QPoint &at, const QString &icon)
{
    // `at` is the top left corner. The icon is as large as the button, so the picture fills it. A
    // QIcon made from one file looks the same checked or unchecked, so code that changes the state
    // must set the matching icon too.
    auto *button = form::make<QPushButton>(parent, name, QRect(at, QSize(25, 25)));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(icon));
    button->setIconSize({25, 25});
    return button;
}

} // namespace

void sine_out_process_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("sine_out_process"), QSize(650, 230));
    QWidget *page = form::make<QWidget>(panel, QStringLiteral("sine_out_widget"));
    // The controls have absolute positions and no layout reports their extent, so the minimum size
    // stops the grid from squeezing the page. A narrower page would cut off the load buttons,
    // which reach x = 576 + 61 = 637.
    page->setMinimumSize(650, 230);
    form::bare_grid(panel)->addWidget(page, 0, 0);
    signal_out_layout_widget = form::picture(page, QStringLiteral("signal_out_layout_widget"), {0, 0, 650, 230},
                                             QStringLiteral(":/lock_in/icon/lock_in/10.png"));
    // Picture and frame cover the same rectangle, so the frame has to stay on top for its controls
    // to be seen and clicked.
    QFrame *frame = form::page_frame(page, QStringLiteral("sine_signal_out_page_frame"), {0, 0, 650, 230});
    // A reference, not a copy: assignments through w fill the form's `widgets` member.
    sine_out_panel::output_widgets &w = widgets;
    const QString switch_on = QLatin1String(form::switch_on_icon);

    w.title = form::label(frame, QStringLiteral("sine_out_sign_label"), QStringLiteral("Sine Out "),
                          {10, 15, 111, line_height});
    w.source = form::combobox(frame, QStringLiteral("sine_out_source_combobox"), {10, 100, 61, line_height});

    // Captions start 20 px above their edits but are 25 px high, so the two boxes overlap by 5 px:
    // this one spans y 5 to 30 and its edit starts at 25. Labels whose result is dropped, like
    // this one, are reached only through the parent.
    form::label(frame, QStringLiteral("sine_out_phase_value_label"), QStringLiteral("Sine Phase"),
                {105, 5, 81, line_height});
    w.phase = value_edit(frame, QStringLiteral("sine_out_phase_value_edit"), QStringLiteral("0.000"),
                         {105, 25, 70, line_height});
    sine_switch_button = switch_button(frame, QStringLiteral("sine_switch_button"), {175, 62}, switch_on);
    form::label(frame, QStringLiteral("sine_out_enable_signal_out_page_label"), QStringLiteral("Enable"),
                {170, 77, 40, line_height});

    // The TTL captions are kept in members, unlike the sine ones, so that code outside can handle
    // the whole TTL group together with its edit and switch.
    ttl_out_phase_value_label = form::label(frame, QStringLiteral("ttl_out_phase_value_label"),
                                            QStringLiteral("TTL Phase"), {105, 132, 70, line_height});
    w.ttl_phase = value_edit(frame, QStringLiteral("ttl_out_phase_value_edit"), QStringLiteral("0.000"),
                             {105, 152, 70, line_height});
    ttl_mode_button = switch_button(frame, QStringLiteral("ttl_mode_button"), {175, 189}, switch_on);
    ttl_out_enable_signal_out_page_label = form::label(frame, QStringLiteral("ttl_out_enable_signal_out_page_label"),
                                                       QStringLiteral("Enable"), {170, 202, 40, line_height});

    form::label(frame, QStringLiteral("sine_out_voltage_signal_out_page_label"), QStringLiteral("Amplitude"),
                {230, 90, 100, line_height});
    w.voltage = value_edit(frame, QStringLiteral("sine_out_voltage_value_edit"), QStringLiteral("1.000 mVrms"),
                           {230, 110, 100, line_height});
    form::label(frame, QStringLiteral("sine_out_offset_signal_out_page_label"), QStringLiteral("Offset"),
                {320, 5, 81, line_height});
    w.offset = value_edit(frame, QStringLiteral("sine_out_offset_value_edit"), QStringLiteral("1.000"),
                          {320, 25, 80, line_height});

    // This switch has its own picture; the sine and TTL switches share switch_on.
    sine_out_add_button = switch_button(frame, QStringLiteral("sine_out_add_button"), {441, 105},
                                        QStringLiteral(":/lock_in/icon/lock_in/switch_on_2.png"));
    sine_out_add_label =
        form::label(frame, QStringLiteral("sine_out_add_label"), QStringLiteral("Add In"), {500, 101, 40, line_height});
    form::label(frame, QStringLiteral("sine_out_signal_out_page_frame_label"), QStringLiteral("Sine Out"),
                {493, 40, 60, line_height});
    ttl_out_signal_out_page_frame_label = form::label(frame, QStringLiteral("ttl_out_signal_out_page_frame_label"),
                                                      QStringLiteral("TTL Out"), {493, 165, 70, line_height});

    form::label(frame, QStringLiteral("load_imp_signal_out_page_label"), QStringLiteral("Load Imp"),
                {576, 25, 60, line_height});
    w.low_impedance = form::option_button(frame, QStringLiteral("low_impedance_signal_out_page_button"),
                                          QStringLiteral("50Ohm"), {576, 100, 61, line_height});
    // The pair starts with 50 Ohm chosen, so one load option is marked before any value is shown.
    w.low_impedance->setChecked(true);
    w.high_impedance = form::option_button(frame, QStringLiteral("high_impedance_signal_out_page_button"),
                                           QStringLiteral("High Z"), {576, 125, 61, line_height});

    form::set_form_tooltip(w.voltage, QStringLiteral("振幅设置。"));
    form::set_form_tooltip(w.offset, QStringLiteral("偏置设置。"));
    form::set_form_tooltip(w.high_impedance, QStringLiteral("高输入阻抗设置。"));
    form::set_form_tooltip(w.low_impedance, QStringLiteral("输入阻抗设置为 50Ω。"));
}
