/*
 * Builds the block-picture page in code and stores pointers to its widgets for the page class. Two
 * views are stacked in one page of 401 by 211 px: a picture with a frame of controls over it, and
 * a smaller widget that shows a source's name. The page class switches between them by visibility.
 * The controls stand at fixed pixel positions in strips, which attach shows or hides as a whole.
 * The comboboxes are left empty, since attach fills them after setup_ui.
 */
#include "panels/signal_in_process_form.h"

#include "panels/panel_form_tools.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;

QFrame *raised_frame(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *frame = form::make<QFrame>(parent, name, geometry);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// A column of the frame: its caption at the top and an option pair below.
QWidget *option_column(QWidget *parent, const QString &name, const QRect &geometry, const QString &label_name,
                       const QString &caption, const QRect &caption_geometry)
{
    // Positions of the caption and of the buttons added later count from the column's corner, and
    // hiding the column hides them too.
    QWidget *column = form::make<QWidget>(parent, name, geometry);
    form::label(column, label_name, caption, caption_geometry);
    return column;
}

} // namespace

void signal_in_process_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("signal_in_process"), QSize(401, 211));
    QWidget *page = form::make<QWidget>(panel, QStringLiteral("signal_inputs_page_widget"));
    page->setMinimumSize(401, 211);
    form::bare_grid(panel)->addWidget(page, 0, 0);

    demod_signal_widget = form::make<QWidget>(page, QStringLiteral("demod_signal_widget"), {190, 20, 211, 191});
    // The #name selector limits the image to this widget; without it the style would pass on to
    // the label inside.
    demod_signal_widget->setStyleSheet(
        QStringLiteral("#demod_signal_widget { border-image: url(:/lock_in/icon/lock_in/7-3.png); }"));
    demod_signal_name_label = form::label(demod_signal_widget, QStringLiteral("demod_signal_name_label"),
                                          QStringLiteral("Singal"), {10, 30, 100, line_height});
    demod_signal_name_label->setAlignment(Qt::AlignCenter);
    // The name comes from the instrument.
    demod_signal_name_label->setTextFormat(Qt::PlainText);
    demod_signal_widget->raise();

    signal_in_layout_widget = form::picture(page, QStringLiteral("signal_in_layout_widget"), {0, 1, 400, 210},
                                            QStringLiteral(":/lock_in/icon/lock_in/8.png"));
    signal_in_layout_widget->setMinimumSize(400, 210);
    // Raised after demod_signal_widget, the picture lies over it where they overlap.
    // show_demod_source therefore hides the picture and the frame when the name is to be seen.
    signal_in_layout_widget->raise();
    signal_in_signal_in_page_frame =
        form::page_frame(page, QStringLiteral("signal_in_signal_in_page_frame"), {0, 0, 401, 211});
    // The controls are children of this frame and not of the picture, so hiding the frame hides
    // them all, and the style sheet that source_shown sets on the picture does not reach them.
    QFrame *frame = signal_in_signal_in_page_frame;
    signal_in_panel::input_widgets &w = widgets;

    w.title = form::label(frame, QStringLiteral("signal_inputs_signal_in_page_frame_label"),
                          QStringLiteral("Signal Inputs "), {10, 10, 111, line_height});

    w.shield_strip = option_column(frame, QStringLiteral("grounding_widget"), {0, 50, 80, 141},
                                   QStringLiteral("shield_signal_in_page_label"), QStringLiteral("Shield"),
                                   {14, 5, 41, line_height});
    // As a child of the shield column the switch is visible only while that column is, whatever
    // source_shown asks for.
    diff_switch_button = form::make<QPushButton>(w.shield_strip, QStringLiteral("diff_switch_button"), {55, 55, 25, 25});
    // Needed for an on/off state: a button that is not checkable ignores setChecked.
    diff_switch_button->setCheckable(true);
    diff_switch_button->setCursor(Qt::ArrowCursor);
    diff_switch_button->setIcon(QIcon(QLatin1String(form::switch_on_icon)));
    diff_switch_button->setIconSize({25, 25});
    w.ground = form::option_button(w.shield_strip, QStringLiteral("ground_signal_in_page_button"),
                                   QStringLiteral("Ground"), {5, 90, 61, line_height});
    w.ground->setChecked(true);
    w.floating = form::option_button(w.shield_strip, QStringLiteral("float_signal_in_page_button"),
                                     QStringLiteral("Float"), {5, 115, 61, line_height});

    // The caption starts at the buttons' edge: from x 8 the 70 px column cut it.
    w.impedance_strip = option_column(frame, QStringLiteral("impedance_widget"), {80, 50, 70, 141},
                                      QStringLiteral("impedance_signal_in_page_label"), QStringLiteral("Impedance"),
                                      {2, 5, 68, line_height});
    // The pair stands at y 90 and 115, 25 px each, so it ends at 140 in a column of 141; the
    // shield and coupling pairs use the same rows.
    w.low_impedance = form::option_button(w.impedance_strip, QStringLiteral("low_impedance_signal_in_page_button"),
                                          QStringLiteral("50Ohm"), {2, 90, 61, line_height});
    w.low_impedance->setChecked(true);
    w.high_impedance = form::option_button(w.impedance_strip, QStringLiteral("high_impedance_signal_in_page_button"),
                                           QStringLiteral("10MOhm"), {2, 115, 61, line_height});

    w.coupling_strip = option_column(frame, QStringLiteral("coupling_widget"), {160, 50, 81, 141},
                                     QStringLiteral("coupling_signal_in_page_label"), QStringLiteral("Coupling"),
                                     {13, 5, 51, line_height});
    // The object names and the captions are crossed: "ac_..." is the DC button.
    w.dc = form::option_button(w.coupling_strip, QStringLiteral("ac_signal_in_page_button"), QStringLiteral("DC"),
                               {7, 90, 61, line_height});
    w.dc->setChecked(true);
    w.ac = form::option_button(w.coupling_strip, QStringLiteral("dc_signal_in_page_button"), QStringLiteral("AC"),
                               {7, 115, 61, line_height});

    w.range_strip = option_column(frame, QStringLiteral("range_widget"), {250, 50, 141, 151},
                                  QStringLiteral("gain_signal_in_page_label"), QStringLiteral("Range"),
                                  {10, 5, 51, line_height});
    // The row is laid out edge to edge: the range from x 10 to 80, the auto range button from 80,
    // the lamp holder from 105 to 130 in a column of 141.
    w.range = form::make<QComboBox>(w.range_strip, QStringLiteral("input_range_signal_in_page_combobox"),
                                    {10, 90, 70, line_height});
    w.range->setStyleSheet(QStringLiteral("font-size:12px;"));
    w.auto_range = form::icon_button(w.range_strip, QStringLiteral("auto_range_signal_in_page_button"), {80, 90},
                                     QLatin1String(form::auto_off_icon), QLatin1String(form::auto_on_icon));
    w.overload_lamp_holder =
        form::make<QWidget>(w.range_strip, QStringLiteral("range_overload_status_widget"), {105, 90, 25, 25});
    w.overload_lamp = form::make<QWidget>(w.overload_lamp_holder, QStringLiteral("range_overload_status"), {0, 0, 25, 25});
    w.bar_scale = raised_frame(w.range_strip, QStringLiteral("range_bar_ext_frame"), {10, 120, 110, 18});
    w.bar = raised_frame(w.bar_scale, QStringLiteral("range_bar_int_frame"), {1, 1, 50, 16});

    w.source_strip = form::make<QWidget>(frame, QStringLiteral("input_source_widget"), {220, 20, 171, 31});
    form::label(w.source_strip, QStringLiteral("input_source_signal_in_page_label"), QStringLiteral("Source"),
                {0, 0, 51, line_height});
    w.source = form::make<QComboBox>(w.source_strip, QStringLiteral("input_source_signal_in_page_combobox"),
                                     {50, 0, 120, line_height});

    // The tips are in Chinese, so the compiler must read this file in its own encoding. This one
    // says that Ground joins the shells of inputs A and B to the instrument ground, itself tied to
    // mains earth, through 0 ohm.
    form::set_form_tooltip(w.ground, QStringLiteral("A、B 输入接口外壳与仪器地（仪器地已短接在大地---市电 GND 上）"
                                                    "通过 0 Ω 电阻短接。"));
    // Float puts 10 kOhm between the shells and the instrument ground.
    form::set_form_tooltip(w.floating, QStringLiteral("A、B 输入接口外壳与仪器地通过 10KΩ 电阻隔离。"));
    form::set_form_tooltip(w.high_impedance, QStringLiteral("输入阻抗设置为 10MΩ"));
    form::set_form_tooltip(w.low_impedance, QStringLiteral("输入阻抗设置为 50Ω"));
    // The two coupling tips split at 10 Hz: AC removes the DC part and is advised above it, DC is
    // advised below it with a warning about DC bias.
    form::set_form_tooltip(w.ac, QStringLiteral("交流耦合：隔除直流分量，信号频率高于 10 Hz 时建议使用。"));
    form::set_form_tooltip(w.dc, QStringLiteral("直流耦合：信号频率低于 10 Hz 时建议使用，注意直流偏置。"));
    form::set_form_tooltip(w.range, QStringLiteral("输入量程设置"));
    form::set_form_tooltip(w.auto_range, QStringLiteral("Auto Input Range"));
    form::set_form_tooltip(w.source, QStringLiteral("输入模式设置"));
}
