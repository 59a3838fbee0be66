/*
 * Builds the widgets of a narrow panel: a title area with an enable switch and a mode box, and
 * below it three rows of caption, source and frequency. setup_ui makes the framed column first,
 * then the title area, and has source_row build each row and hand its widgets back through the
 * form's public members. Positions inside the title area and the rows are fixed; the layout only
 * stacks these parts. The mode and source boxes get no items here.
 */
#include "tools/modulation/mod_list_form.h"

#include "tools/modulation/modulation_form_tools.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using tools = modulation_form_tools;

// The fixed columns are laid out for this width: a frequency field starts at 180 and is 90 wide,
// so it ends at 270 and leaves the same 10 pixels that stand before the captions.
constexpr int panel_width = 280;
constexpr int row_height = 25;
const char unset_frequency[] = "999.999 khz";

// One row: caption, source, frequency, at the columns of the title's captions.
QWidget *source_row(QWidget *parent, const char *name, QLabel **caption, const char *caption_name,
                    const char *caption_text, QComboBox **source, const char *source_name, QLineEdit **frequency,
                    const char *frequency_name)
{
    auto *row = tools::make<QWidget>(parent, name);
    // The children are placed by rectangle, not by a layout, so the row reports no size of its own
    // and the column could squeeze it flat without this minimum.
    row->setMinimumHeight(row_height);
    *caption = tools::label(row, caption_name, QString::fromLatin1(caption_text), QRect(10, 0, 50, row_height));
    // Wide enough for sources such as "Demod1 Manual".
    *source = tools::make<QComboBox>(row, source_name, QRect(60, 0, 119, row_height));
    (*source)->setCursor(Qt::PointingHandCursor);
    *frequency = tools::edit(row, frequency_name, QString::fromLatin1(unset_frequency), QRect(180, 0, 90, row_height));
    return row;
}

} // namespace

void mod_list_form::setup_ui(QWidget *panel)
{
    panel->setObjectName(QStringLiteral("mod_list"));
    panel->setWindowTitle(QStringLiteral("Form"));
    panel->resize(panel_width, 200);
    panel->setMaximumWidth(panel_width);
    // frame_style is given the object name that the frame receives on the next line, so a rename
    // has to change both.
    panel->setStyleSheet(tools::control_style() + tools::frame_style("mod_widget", "rgb(245, 245, 245)"));
    mod_widget = tools::make<QFrame>(panel, "mod_widget");
    QVBoxLayout *rows = tools::framed_column(panel, mod_widget);

    title_widget_2 = tools::make<QWidget>(mod_widget, "title_widget_2");
    // The column captions start at 55 and are 25 high, which makes 80.
    title_widget_2->setMinimumHeight(80);
    mod_title_label = tools::label(title_widget_2, "mod_title_label", QStringLiteral("MOD "), QRect(10, 5, 60, 25));
    tools::make_title(mod_title_label);
    mod_enable_label = tools::label(title_widget_2, "mod_enable_label", QStringLiteral("Enable"), QRect(70, 5, 50, 25));
    mod_enable_button = tools::make<QPushButton>(title_widget_2, "mod_enable_button", QRect(120, 5, 25, 25));
    tools::make_switch(mod_enable_button, QSize(25, 21));
    mod_enable_button->setToolTip(tools::form_tooltip(QStringLiteral("启动解调器参考源设置。")));
    mod_mode_label = tools::label(title_widget_2, "mod_mode_label", QStringLiteral("Mode"), QRect(155, 5, 45, 25));
    mod_mode_combobox = tools::make<QComboBox>(title_widget_2, "mod_mode_combobox", QRect(200, 5, 70, 25));
    mod_mode_combobox->setCursor(Qt::PointingHandCursor);
    mod_oscillators_label = tools::label(title_widget_2, "mod_oscillators_label", QStringLiteral("MOD Oscillators"),
                                         QRect(10, 30, 170, 25));
    tools::make_title(mod_oscillators_label);
    // Source and Frequency repeat the x and width used in source_row (60/119 and 180/90); move
    // them together.
    mod_source_label =
        tools::label(title_widget_2, "mod_source_label", QStringLiteral("Source"), QRect(60, 55, 119, 25));
    mod_source_label->setAlignment(Qt::AlignCenter);
    mod_frequency_label =
        tools::label(title_widget_2, "mod_frequency_label", QStringLiteral("Frequency"), QRect(180, 55, 90, 25));
    mod_frequency_label->setAlignment(Qt::AlignCenter);
    rows->addWidget(title_widget_2);

    mod_widget_1 =
        source_row(mod_widget, "mod_widget_1", &mod_label_1, "mod_label_1", "Upper", &mod_upper_source_combobox,
                   "mod_upper_source_combobox", &mod_upper_frequency_edit, "mod_upper_frequency_edit");
    mod_widget_2 =
        source_row(mod_widget, "mod_widget_2", &mod_label_2, "mod_label_2", "Carrier", &carrier_source_combobox,
                   "carrier_source_combobox", &carrier_frequency_edit, "carrier_frequency_edit");
    mod_widget_3 =
        source_row(mod_widget, "mod_widget_3", &mod_label_3, "mod_label_3", "Lower", &mod_lower_source_combobox,
                   "mod_lower_source_combobox", &mod_lower_frequency_edit, "mod_lower_frequency_edit");
    // Without focus the field takes no typing, yet it stays enabled and is not drawn greyed out.
    mod_lower_frequency_edit->setFocusPolicy(Qt::NoFocus);
    for (QWidget *row : {mod_widget_1, mod_widget_2, mod_widget_3})
        rows->addWidget(row);
    // Takes up spare height, so the rows stay together under the title.
    rows->addStretch(1);
}
