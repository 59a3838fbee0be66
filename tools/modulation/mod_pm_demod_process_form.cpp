/*
 * Builds a page that lays the controls of two demodulator blocks over a background picture.
 * setup_ui stacks a picture widget and a frame of the same size, then calls build_block once per
 * block to fill the frame. Each control is described by a block_control, from which block_widget
 * derives its object name and rectangle. The form keeps pointers only to the page's main widgets,
 * the titles and the time-constant type boxes; other controls are reached by object name.
 */
#include "tools/modulation/mod_pm_demod_process_form.h"

#include "tools/modulation/modulation_form_tools.h"
#include "tools/modulation/modulation_resources.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using tools = modulation_form_tools;

// Shared by the page, the picture and the frame, since the control coordinates are fixed against
// the picture at this size.
constexpr QSize page_size(1010, 370);
// One control of a block: its name pattern, x in block 1 and in block 2, y, width.
struct block_control {
    // Must contain %1, which is replaced by the block number: "demod_phase_edit_%1" becomes
    // demod_phase_edit_2 in block 2.
    const char *pattern;
    // Both x values are stored because the shift between the blocks varies: 40 to 515 is 475,
    // while 190 to 660 is 470.
    int x_1;
    int x_2;
    int y;
    int width;
};

// Every control is 25 high, and a number other than 1 takes the block 2 column. For example
// {"demod_phase_edit_%1", 190, 660, 210, 61} with number 2 gives demod_phase_edit_2 at (660, 210),
// 61 by 25.
template <typename widget_type> widget_type *block_widget(QWidget *frame, const block_control &c, int number)
{
    return tools::make<widget_type>(frame, QString::fromLatin1(c.pattern).arg(number),
                                    QRect(number == 1 ? c.x_1 : c.x_2, c.y, c.width, 25));
}

QLabel *block_label(QWidget *frame, const block_control &c, int number, const char *text)
{
    auto *label = block_widget<QLabel>(frame, c, number);
    label->setText(QString::fromLatin1(text));
    return label;
}

QLineEdit *block_edit(QWidget *frame, const block_control &c, int number, const QString &text)
{
    auto *edit = block_widget<QLineEdit>(frame, c, number);
    edit->setText(text);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

// The number counts from 1 and must not exceed blocks, as number - 1 indexes the form's arrays.
void build_block(QWidget *f, int number, mod_pm_demod_process_form &form)
{
    // The block titles are numbered 2 and 3 after the page title.
    QLabel *title =
        tools::label(f, number == 1 ? "mod_pm_demod_title_label_2" : "mod_pm_demod_title_label_3",
                     QStringLiteral("Demodulator %1").arg(number), QRect(number == 1 ? 130 : 600, 40, 190, 25));
    tools::make_title(title);
    // Kept because the page rewrites the title once it knows which demodulator the block stands
    // for.
    form.block_titles[std::size_t(number - 1)] = title;

    block_label(f, {"demodulators_singal_sig_label_%1", 50, 525, 60, 60}, number, "Singal")
        ->setStyleSheet(QStringLiteral("font: bold 13px \"Microsoft New Tai Lue\";"));
    block_label(f, {"demodulators_input_source_label_%1", 40, 515, 130, 61}, number, "Source");
    auto *signal = block_widget<QComboBox>(f, {"demod_input_source_combobox_%1", 40, 515, 160, 112}, number);
    // Display only: the box is disabled, as are the reference source and the frequency below, and
    // none of them is among the controls the page enables later.
    signal->setEnabled(false);
    signal->setToolTip(tools::form_tooltip(QStringLiteral("信号输入端口选择。")));
    block_label(f, {"demodulators_reference_sign_label_%1", 35, 510, 245, 70}, number, "Reference")
        ->setStyleSheet(QStringLiteral("font: bold 13px \"Microsoft New Tai Lue\";"));
    block_label(f, {"demodulators_reference_source_label_%1", 25, 500, 315, 71}, number, "Source");
    auto *reference = block_widget<QComboBox>(f, {"demod_reference_source_combobox_%1", 25, 500, 340, 96}, number);
    reference->setEnabled(false);
    reference->setToolTip(tools::form_tooltip(QStringLiteral("参考信号源设置。")));

    block_label(f, {"demodulators_frequency_label_%1", 190, 660, 135, 80}, number, "Demod Freq");
    block_edit(f, {"demod_frequency_edit_%1", 190, 660, 160, 90}, number, QStringLiteral("999.999 khz"))
        ->setEnabled(false);
    block_label(f, {"demodulators_phase_label_%1", 190, 660, 185, 41}, number, "Phase");
    block_edit(f, {"demod_phase_edit_%1", 190, 660, 210, 61}, number, QStringLiteral("+0.00"))
        ->setToolTip(
            tools::form_tooltip(QStringLiteral("通过数字键盘输入可设置 PSD 算法两路正交参考信号的相移角度。")));
    auto *phase_button = block_widget<QPushButton>(f, {"demod_phase_button_%1", 250, 720, 210, 25}, number);
    tools::make_auto_button(phase_button);
    phase_button->setToolTip(tools::form_tooltip(QStringLiteral("Auto Phase")));
    block_label(f, {"demodulators_harmonic_label_%1", 190, 660, 235, 71}, number, "Harmonic");
    block_edit(f, {"demod_harmonic_edit_%1", 190, 660, 260, 61}, number, QStringLiteral("1"))
        ->setToolTip(tools::form_tooltip(QStringLiteral("设置当前解调器为谐波解调模式。")));

    block_label(f, {"demodulators_filter_label_%1", 310, 785, 60, 70}, number, "Filter")
        ->setStyleSheet(QStringLiteral("font: bold 13px \"Microsoft New Tai Lue\";"));
    block_label(f, {"demodulators_fileter_label_%1", 310, 785, 135, 41}, number, "Slope");
    // The slope box gets no items here, unlike the type box below, whose list is fixed.
    auto *slope = block_widget<QComboBox>(f, {"demod_filter_combobox_%1", 310, 785, 160, 91}, number);
    slope->setCursor(Qt::PointingHandCursor);
    slope->setToolTip(tools::form_tooltip(QStringLiteral("低通滤波器陡降设置。")));
    auto *filter_button = block_widget<QPushButton>(f, {"demod_filter_button_%1", 400, 875, 160, 25}, number);
    tools::make_auto_button(filter_button);
    filter_button->setToolTip(tools::form_tooltip(QStringLiteral("Auto Filter")));
    auto *type = block_widget<QComboBox>(f, {"time_constant_type_combobox_%1", 310, 785, 185, 85}, number);
    // The item order matters: the page passes the index on as the display type, so 0 is TC, 1 is
    // BW NEP and 2 is BW 3dB. Filling the box makes item 0 current, which triggers nothing because
    // the page connects its slot only after the form is built.
    type->addItems({QStringLiteral("TC"), QStringLiteral("BW NEP"), QStringLiteral("BW 3dB")});
    type->setCursor(Qt::PointingHandCursor);
    // Kept so that the page can make both blocks show the same type.
    form.time_constant_type_comboboxes[std::size_t(number - 1)] = type;
    block_edit(f, {"demod_time_const_value_edit_%1", 310, 785, 210, 80}, number, QStringLiteral("1.000s"))
        ->setToolTip(tools::form_tooltip(QStringLiteral("时间常数值设置。")));
    block_label(f, {"demodulators_sync_label_%1", 435, 910, 135, 31}, number, "Sync");
    auto *sync = block_widget<QPushButton>(f, {"demod_sync_button_%1", 435, 910, 155, 25}, number);
    tools::make_switch(sync, QSize(25, 21));
    sync->setToolTip(tools::form_tooltip(QStringLiteral("同步滤波器设置。")));
}

} // namespace

void mod_pm_demod_process_form::setup_ui(QWidget *page)
{
    // Comes ahead of the style sheet below that names a picture by its resource path.
    init_modulation_resources();
    page->setObjectName(QStringLiteral("mod_pm_demod_process"));
    page->setWindowTitle(QStringLiteral("Form"));
    page->resize(page_size);
    // The selector matches by the start of the object name and so covers the type boxes of both
    // blocks, which then look like plain captions. Renaming them would lose the flat look.
    page->setStyleSheet(tools::control_style() + tools::frame_style("mod_pm_demod_page_frame", "") +
                        QStringLiteral("QComboBox[objectName^=\"time_constant_type_combobox\"]"
                                       "{background: transparent; border: none;}"));
    QGridLayout *grid = tools::bare_grid(page);
    mod_pm_demod_page_widget = tools::make<QWidget>(page, "mod_pm_demod_page_widget");
    // The controls do not move with the page, so a smaller widget would cut them off.
    mod_pm_demod_page_widget->setMinimumSize(page_size);
    grid->addWidget(mod_pm_demod_page_widget, 0, 0);
    mod_pm_demod_layout_widget =
        tools::make<QWidget>(mod_pm_demod_page_widget, "mod_pm_demod_layout_widget", QRect(QPoint(0, 0), page_size));
    mod_pm_demod_layout_widget->setFixedSize(page_size);
    // A style sheet without a selector also applies to child widgets. The picture therefore has a
    // widget of its own, and the controls are children of the sibling frame; otherwise each of
    // them would draw the picture too.
    mod_pm_demod_layout_widget->setStyleSheet(QStringLiteral("border-image: url(:/modem/icon/modem/pm.png);"));
    mod_pm_demod_page_frame =
        tools::make<QFrame>(mod_pm_demod_page_widget, "mod_pm_demod_page_frame", QRect(QPoint(0, 0), page_size));
    mod_pm_demod_page_frame->setFrameShape(QFrame::StyledPanel);
    mod_pm_demod_page_frame->setFrameShadow(QFrame::Raised);
    // Keeps the frame above the picture, which covers the same area.
    mod_pm_demod_page_frame->raise();

    mod_pm_demod_title_label = tools::label(mod_pm_demod_page_frame, "mod_pm_demod_title_label",
                                            QStringLiteral("Mod Signal Demodulator"), QRect(10, 10, 190, 25));
    tools::make_title(mod_pm_demod_title_label);
    for (int number = 1; number <= blocks; ++number)
        build_block(mod_pm_demod_page_frame, number, *this);
}
