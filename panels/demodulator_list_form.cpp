/*
 * Builds the rows at fixed pixel positions inside a vertical layout: a two-line header, eight rows
 * and a spacer. setup_ui creates the containers first, because build_header places its widgets in
 * title_widget and build_row parents each row to demodulator_widget. Header and rows share the
 * same x positions, so a column moved in one must be moved in the other. The finished widget
 * pointers collect in rows and demod_widgets, where index 0 is demodulator 1, and demodulator_list
 * passes them on to be filled and connected.
 */
#include "panels/demodulator_list_form.h"

#include "panels/panel_form_tools.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

using form = panel_form_tools;

// The header is two of these high: captions at y 0 and y 25 fill its 50 pixels.
constexpr int row_height = 25;
// The last column, sync, starts at 750 and its caption is 40 wide, which ends exactly here.
constexpr int max_width = 790;

QString numbered(const char *pattern, int number)
{
    // The pattern needs a %1 for the number: "demod_sync_button_%1" with 3 gives
    // "demod_sync_button_3". These object names are also the keys under which the notes are
    // loaded.
    return QString::fromLatin1(pattern).arg(number);
}

} // namespace

void demodulator_list_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("demodulator_list"), QSize(790, 310));
    demodulator_widget = form::make<QWidget>(panel, QStringLiteral("demodulator_widget"));
    form::bare_grid(panel)->addWidget(demodulator_widget, 0, 0);
    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    form::bare_grid(demodulator_widget)->addLayout(column, 0, 0);

    title_widget = form::make<QWidget>(demodulator_widget, QStringLiteral("title_widget"));
    title_widget->setFixedHeight(50);
    title_widget->setMaximumWidth(max_width);
    column->addWidget(title_widget);
    build_header();
    // Counts from 1 as the names do; the arrays are indexed with number - 1.
    for (int number = 1; number <= row_count; ++number) {
        build_row(number);
        column->addWidget(demod_widgets[number - 1]);
    }
    // Takes up the spare height so that the rows stay together at the top. A hidden row takes no
    // space in the layout, so the rows below an absent demodulator move up.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void demodulator_list_form::build_header()
{
    QWidget *t = title_widget;
    // Group captions stand on the top line, column captions and the buttons for all demodulators
    // on the lower one.
    const int top = 0;
    const int lower = row_height;
    form::label(t, QStringLiteral("demodulators_singal_sig_label"), QStringLiteral("Singal"), {30, top, 120, row_height});
    form::label(t, QStringLiteral("demodulators_input_source_label"), QStringLiteral("Source"),
                {30, lower, 120, row_height});
    form::label(t, QStringLiteral("demodulators_reference_sign_label"), QStringLiteral("Reference"),
                {165, top, 95, row_height});
    form::label(t, QStringLiteral("demodulators_reference_source_label"), QStringLiteral("Source"),
                {165, lower, 95, row_height});
    form::label(t, QStringLiteral("demodulators_harmonic_label"), QStringLiteral("Harmonic"),
                {270, lower, 65, row_height});
    form::label(t, QStringLiteral("demodulators_frequency_label"), QStringLiteral("Demod Freq"),
                {340, lower, 95, row_height});
    form::label(t, QStringLiteral("demodulators_phase_label"), QStringLiteral("Phase"), {440, lower, 55, row_height});
    // Stands at x 500, directly above the rows' own auto phase buttons.
    demod_phase_button_all = form::icon_button(t, QStringLiteral("demod_phase_button_all"), {500, lower},
                                               form::auto_off_icon, form::auto_on_icon);
    form::label(t, QStringLiteral("demodulators_filter_label"), QStringLiteral("Filter"), {535, top, 85, row_height});
    form::label(t, QStringLiteral("demodulators_fileter_label"), QStringLiteral("Slope"), {535, lower, 85, row_height});
    demod_filter_button_all = form::icon_button(t, QStringLiteral("demod_filter_button_all"), {625, lower},
                                                form::auto_off_icon, form::auto_on_icon);
    time_constant_type_combobox =
        form::combobox(t, QStringLiteral("time_constant_type_combobox"), {660, lower, 80, row_height});
    // The item order is the tc_display enum: index 1, "BW NEP", is noise_bandwidth_display. Adding
    // the first item changes the current index from -1 to 0, which reaches no slot because
    // attach_rows connects the box later.
    time_constant_type_combobox->addItems({QStringLiteral("TC"), QStringLiteral("BW NEP"), QStringLiteral("BW 3dB")});
    form::label(t, QStringLiteral("demodulators_sync_label"), QStringLiteral("Sync"), {750, lower, 40, row_height});
    form::set_form_tooltip(demod_phase_button_all, QStringLiteral("Auto Phase"));
    form::set_form_tooltip(demod_filter_button_all, QStringLiteral("Auto Filter"));
}

// Creates one row and appends its widgets to rows; must run in ascending order of number, or rows
// and demod_widgets would no longer agree on the index.
void demodulator_list_form::build_row(int number)
{
    QWidget *row = form::make<QWidget>(demodulator_widget, numbered("demod_widget_%1", number));
    row->setFixedHeight(row_height);
    row->setMaximumWidth(max_width);
    demod_widgets[number - 1] = row;
    form::label(row, numbered("demod_channe_label_%1", number), QString::number(number), {10, 0, 10, row_height});

    demodulator_panel::row_widgets w;
    w.signal_source = form::combobox(row, numbered("demod_input_source_combobox_%1", number), {30, 0, 120, row_height});
    // Keeps the opened list at least as wide as the box itself.
    w.signal_source->view()->setMinimumWidth(120);
    // The first demodulator's source cannot be chosen. demodulator_list records this state, so
    // releasing a modulation channel leaves it disabled.
    w.signal_source->setEnabled(number != 1);
    w.reference_source =
        form::combobox(row, numbered("demod_reference_source_combobox_%1", number), {165, 0, 102, row_height});
    // For a present row, fill_row later writes zero values over the texts given to the edits here.
    w.harmonic = form::centred_edit(row, numbered("demod_harmonic_edit_%1", number), QStringLiteral("1"),
                                    {270, 0, 61, row_height});
    w.frequency = form::centred_edit(row, numbered("demod_frequency_edit_%1", number), QStringLiteral("999.999 khz"),
                                     {340, 0, 90, row_height});
    // Display only: attach_rows connects no slot to it, and the modulation lock does not touch it.
    w.frequency->setEnabled(false);
    w.phase = form::centred_edit(row, numbered("demod_phase_edit_%1", number), QStringLiteral("+0.00"),
                                 {440, 0, 61, row_height});
    // The phase edit ends at 440 + 61 = 501, so the button overlaps it by one pixel.
    w.auto_phase = form::icon_button(row, numbered("demod_phase_button_%1", number), {500, 0}, form::auto_off_icon,
                                     form::auto_on_icon);
    w.filter_slope = form::combobox(row, numbered("demod_filter_combobox_%1", number), {535, 0, 91, row_height});
    w.auto_filter = form::icon_button(row, numbered("demod_filter_button_%1", number), {625, 0}, form::auto_off_icon,
                                      form::auto_on_icon);
    w.time_constant =
        form::centred_edit(row, numbered("demod_time_const_value_edit_%1", number),
                           number == 1 ? QStringLiteral("100.000mHz") : QStringLiteral("1.000s"), {660, 0, 80, row_height});
    w.sync = form::icon_button(row, numbered("demod_sync_button_%1", number), {750, 0}, form::sync_off_icon,
                               form::sync_on_icon);

    form::set_form_tooltip(w.signal_source, QStringLiteral("信号输入端口选择。"));
    form::set_form_tooltip(w.reference_source, QStringLiteral("参考信号源设置。"));
    form::set_form_tooltip(w.harmonic, QStringLiteral("设置当前解调器为谐波解调模式。"));
    form::set_form_tooltip(w.phase, QStringLiteral("通过数字键盘输入可设置 PSD 算法两路正交参考信号的相移角度。"));
    form::set_form_tooltip(w.filter_slope, QStringLiteral("低通滤波器陡降设置。"));
    form::set_form_tooltip(w.time_constant, QStringLiteral("时间常数值设置。"));
    form::set_form_tooltip(w.sync, QStringLiteral("同步滤波器设置。"));
    form::set_form_tooltip(w.auto_phase, QStringLiteral("Auto Phase"));
    form::set_form_tooltip(w.auto_filter, QStringLiteral("Auto Filter"));
    // Copies the pointers only; the widgets stay children of the row.
    rows.append(w);
}
