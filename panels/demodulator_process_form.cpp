/*
 * Builds the demodulator page by hand at fixed pixel positions, with no layout inside the page
 * itself. Two widgets of the same size lie on each other: the lower one paints the signal path
 * picture, the upper one is a frame that carries the captions and controls. The controls that the
 * panel drives are stored in row, which demodulator_process hands to the shared panel code once
 * setup_ui has run. Moving a control therefore means matching its coordinates to the picture below
 * it.
 */
#include "panels/demodulator_process_form.h"

#include "panels/panel_form_tools.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using form = panel_form_tools;

// Height of the captions, edits and comboboxes; the icon buttons are given only a position.
constexpr int line_height = 25;

} // namespace

void demodulator_process_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("demodulator_process"), QSize(570, 460));
    demodulator_widget = form::make<QWidget>(panel, QStringLiteral("demodulator_widget"));
    // The limit equals the picture size, so a larger window cannot stretch this widget beyond the
    // area the coordinates below were laid out for.
    demodulator_widget->setMaximumSize(570, 460);
    QGridLayout *grid = form::bare_grid(panel);
    grid->addWidget(demodulator_widget, 0, 0);

    osc_layout_widget = form::make<QWidget>(demodulator_widget, QStringLiteral("osc_layout_widget"), {0, 0, 570, 460});
    // A style rule without a selector also reaches child widgets. The picture therefore sits on a
    // widget that has no children, and the controls live in a sibling frame, where they do not
    // inherit the image.
    osc_layout_widget->setStyleSheet(QStringLiteral("border-image: url(:/lock_in/icon/lock_in/demodulator.png);"));
    demodulator_page_frame =
        form::make<QFrame>(demodulator_widget, QStringLiteral("demodulator_page_frame"), {0, 0, 570, 460});
    demodulator_page_frame->setFrameShape(QFrame::StyledPanel);
    demodulator_page_frame->setFrameShadow(QFrame::Raised);
    demodulator_page_frame->raise();
    QFrame *f = demodulator_page_frame;

    // The text ends in a space because it is only a start value: demodulator_process sets the
    // whole title again, with the number.
    demodulator_label = form::label(f, QStringLiteral("demodulator_label"), QStringLiteral("Demodulator "),
                                    {10, 10, 551, line_height});
    demodulator_label->setAlignment(Qt::AlignCenter);
    form::label(f, QStringLiteral("demodulators_singal_sign_label"), QStringLiteral("Singal"), {30, 50, 60, line_height});
    row.signal_source = form::combobox(f, QStringLiteral("demod_input_source_combobox"), {10, 130, 90, line_height});
    // The opened list may be wider than the closed box, 120 against 90 pixels, which leaves room
    // for longer source names.
    row.signal_source->view()->setMinimumWidth(120);
    form::label(f, QStringLiteral("demodulators_sine_label"), QStringLiteral("sine"), {106, 140, 30, line_height});
    form::label(f, QStringLiteral("demodulators_cos_label"), QStringLiteral("cos"), {156, 140, 30, line_height});
    form::label(f, QStringLiteral("demodulators_frequency_label"), QStringLiteral("Demod Freq"),
                {180, 129, 80, line_height});
    // Display only. The sample text stands until a frequency is shown, and the edit is both
    // read-only and disabled; the modulation lock of demodulator_process leaves it alone.
    row.frequency = form::centred_edit(f, QStringLiteral("demod_frequency_edit"), QStringLiteral("1.000 khz"),
                                       {180, 150, 81, line_height});
    row.frequency->setReadOnly(true);
    row.frequency->setEnabled(false);
    form::label(f, QStringLiteral("demodulators_phase_label"), QStringLiteral("Phase"), {180, 179, 41, line_height});
    row.phase = form::centred_edit(f, QStringLiteral("demod_phase_edit"), QString(), {180, 200, 80, line_height});
    // The button starts where the phase edit ends: 180 + 80 = 260. Widening the edit means moving
    // the button too.
    row.auto_phase = form::icon_button(f, QStringLiteral("demod_phase_button"), {260, 200}, form::auto_off_icon,
                                       form::auto_on_icon);
    form::label(f, QStringLiteral("demodulators_harmonic_label"), QStringLiteral("Harmonic"),
                {180, 229, 71, line_height});
    row.harmonic = form::centred_edit(f, QStringLiteral("demod_harmonic_edit"), QString(), {180, 250, 80, line_height});
    form::label(f, QStringLiteral("demodulators_reference_sign_label"), QStringLiteral("Reference"),
                {20, 290, 70, line_height});
    row.reference_source =
        form::combobox(f, QStringLiteral("demod_reference_source_combobox"), {10, 365, 102, line_height});
    form::label(f, QStringLiteral("demodulators_filter_sign_label"), QStringLiteral("Filter"), {370, 50, 50, line_height});
    form::label(f, QStringLiteral("demodulators_fileter_label"), QStringLiteral("Slope"), {350, 130, 41, line_height});
    row.filter_slope = form::combobox(f, QStringLiteral("demod_filter_combobox"), {350, 151, 88, line_height});
    row.auto_filter = form::icon_button(f, QStringLiteral("demod_filter_button"), {440, 151}, form::auto_off_icon,
                                        form::auto_on_icon);
    // This box stands where the other controls have a caption, above the time constant edit. It is
    // no member of row, so the panel passes it to attach_rows as a separate argument.
    time_constant_type_combobox =
        form::combobox(f, QStringLiteral("time_constant_type_combobox"), {350, 179, 85, line_height});
    // The options are fixed here and their order gives the indexes: 0 is TC, 1 is BW NEP and 2 is
    // BW 3dB.
    time_constant_type_combobox->addItems({QStringLiteral("TC"), QStringLiteral("BW NEP"), QStringLiteral("BW 3dB")});
    row.time_constant = form::centred_edit(f, QStringLiteral("demod_time_const_value_edit"), QStringLiteral("999.999 ks"),
                                           {350, 199, 85, line_height});
    form::label(f, QStringLiteral("demodulators_sync_label"), QStringLiteral("Sync"), {507, 130, 31, line_height});
    row.sync = form::icon_button(f, QStringLiteral("demod_sync_button"), {507, 151}, form::sync_off_icon,
                                 form::sync_on_icon);
    form::label(f, QStringLiteral("demodulators_x_label"), QStringLiteral("X"), {555, 66, 10, line_height});
    form::label(f, QStringLiteral("demodulators_y_label"), QStringLiteral("Y"), {555, 95, 10, line_height});

    form::set_form_tooltip(row.reference_source, QStringLiteral("参考信号源设置。"));
    form::set_form_tooltip(row.signal_source, QStringLiteral("信号输入端口选择。"));
    form::set_form_tooltip(row.harmonic, QStringLiteral("设置当前解调器为谐波解调模式。"));
    form::set_form_tooltip(row.phase, QStringLiteral("通过数字键盘输入可设置 PSD 算法两路正交参考信号的相移角度。"));
    form::set_form_tooltip(row.filter_slope, QStringLiteral("低通滤波器陡降设置。"));
    form::set_form_tooltip(row.sync, QStringLiteral("同步滤波器设置。"));
    form::set_form_tooltip(row.time_constant, QStringLiteral("时间常数值设置。"));
    form::set_form_tooltip(row.auto_filter, QStringLiteral("Auto Filter"));
    form::set_form_tooltip(row.auto_phase, QStringLiteral("Auto Phase"));
}
