/*
 * Builds the status bar's child widgets under a strip the caller owns and leaves a pointer to each
 * in the form's members. One pass goes from the icons and the strip's own size and style sheet to
 * the left part, a stretching gap and the right part. The grid and the row place the groups, while
 * the children inside a group stand at fixed pixel positions. The lights get their look from the
 * strip's style sheet, which finds them by object name.
 */
#include "tools/status_bar/monitor_manager_form.h"

#include "tools/status_bar/status_bar_resources.h"
#include "toolkit/form_build_tools.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

const char *const form_family = "Microsoft New Tai Lue";
// Equal to Qt's QWIDGETSIZE_MAX, so the strip's width has no upper limit.
constexpr int unlimited = 16777215;
// The form gives "REC" 26 px and "CH1 OVL" 55 px; drawn in the substitute
// family they need one pixel more, which the gap before their lights holds.
constexpr int rec_caption_width = 27;
constexpr int overload_caption_width = 57;

// The id rules match the object names given in setup_ui: a widget renamed there loses its look
// unless the name changes here too. A radius of 7 px on the REC light's 15 px square makes it
// round; the other lights are 10 px wide, so a radius of 5 rounds their ends.
const char *const strip_style =
    "QWidget{font-size:13px;font-family:\"Microsoft New Tai Lue\";}\n"
    "QPushButton{background-color:rgb(255, 255, 255);border-style:solid;border-width:1px;"
    "border-color:rgb(225, 225, 225);color:rgb(70, 80, 98);border-radius:5px;}\n"
    "QPushButton:hover{background-color:rgb(185, 185, 185);color:rgb(255, 255, 255);}\n"
    "QPushButton:pressed{background-color:rgb(165, 165, 165);color:rgb(255, 255, 255);}\n"
    "QPushButton:checked{background-color:rgb(81, 132, 99);color:rgb(255, 255, 255);}\n"
    "QWidget#monitor_manager{background-color:rgb(235, 235, 235);}\n"
    "QLabel#device_label{background:none;}\n"
    "QLabel#device_name_label{background-color:rgb(215, 215, 215);border-style:solid;border-width:1px;"
    "border-color:rgb(217, 217, 217);border-radius:1px;}\n"
    "QWidget#rec_light_widget{background-color:rgb(217, 217, 217);border-style:solid;border-width:1px;"
    "border-color:rgb(225, 225, 225);color:rgb(70, 80, 98);border-radius:7px;}\n"
    "QWidget#input_ovld_widget_1,QWidget#gain_ovld_widget_1,QWidget#input_ovld_widget_2,"
    "QWidget#gain_ovld_widget_2,QWidget#pll_status_widget_1,QWidget#pll_status_widget_2,"
    "QWidget#com_status_widget{background-color:rgb(217, 217, 217);border-style:solid;border-width:1px;"
    "border-color:rgb(225, 225, 225);border-radius:5px;}\n";

using form = form_build_tools;

// Meant for parents without a layout: x and y count from the parent's top left corner, and a
// layout would override them.
template <typename widget_type>
widget_type *place(QWidget *parent, const char *name, int x, int y, int width, int height)
{
    auto *widget = form::make<widget_type>(parent, name);
    widget->move(x, y);
    widget->setFixedSize(width, height);
    return widget;
}

// The style sheet sets a family and a size but no weight, so the weight comes from here.
QFont normal_font()
{
    QFont font(QString::fromLatin1(form_family));
    font.setWeight(QFont::Normal);
    return font;
}

// A caption of the right-hand lights, in the form's family at normal weight.
QLabel *caption(QWidget *parent, const char *name, int width, const char *text)
{
    // As tall as the strip: QLabel centres its text vertically by default, so the caption needs no
    // offset of its own.
    auto *label = place<QLabel>(parent, name, 0, 0, width, monitor_manager_form::strip_height);
    label->setFont(normal_font());
    label->setText(QString::fromLatin1(text));
    return label;
}

// Only the width is fixed; the height comes from the row the holder is added to. The children are
// placed by hand and must fit within the width.
QWidget *light_holder(QWidget *parent, const char *name, int width)
{
    auto *holder = form::make<QWidget>(parent, name);
    holder->setFixedWidth(width);
    return holder;
}

QPushButton *pointing_button(QWidget *parent, const char *name)
{
    auto *button = form::make<QPushButton>(parent, name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The widgets and layouts belong to the strip's object tree, not to the form: the member pointers
// are null before this call and dangle once the strip is deleted.
void monitor_manager_form::setup_ui(QWidget *strip)
{
    // Must come before the icons below, whose ":/" paths resolve only once the resources are
    // registered.
    init_status_bar_resources();
    // A name already given is kept, but the grey background rule matches only "monitor_manager",
    // so a strip named otherwise goes without it.
    if (strip->objectName().isEmpty())
        strip->setObjectName(QStringLiteral("monitor_manager"));
    strip->resize(1345, strip_height);
    strip->setMinimumSize(0, strip_height);
    // With the same minimum and maximum, the height stays at strip_height in spite of the
    // Expanding policy below; only the width follows the window.
    strip->setMaximumSize(unlimited, strip_height);
    strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    strip->setFont(QFont(QString::fromLatin1(form_family)));
    strip->setWindowTitle(QStringLiteral("Form"));
    strip->setStyleSheet(QString::fromLatin1(strip_style));
    // The strip's own background rule needs a styled background on a QWidget subclass.
    strip->setAttribute(Qt::WA_StyledBackground);

    gridLayout = form::bare_grid(strip, QStringLiteral("gridLayout"));

    left_widget = form::make<QWidget>(strip, "left_widget");
    left_widget->setFixedSize(191, strip_height);
    off_button = place<QPushButton>(left_widget, "off_button", 0, 0, 25, 25);
    off_button->setIcon(QIcon(QStringLiteral(":/function_menu/icon/function_menu/13.png")));
    off_button->setIconSize(QSize(22, 21));
    // A widget's own sheet wins over its parent's, so this colour also holds while the button is
    // hovered, pressed or checked.
    off_button->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    off_button->setCursor(Qt::PointingHandCursor);
    device_label = place<QLabel>(left_widget, "device_label", 30, 0, 41, 25);
    QFont upright = normal_font();
    upright.setItalic(false);
    device_label->setFont(upright);
    device_label->setText(QStringLiteral("Device"));
    device_name_label = form::make<QLabel>(left_widget, "device_name_label");
    // No layout holds this label, so a long name is cut off at 60 px instead of pushing anything
    // aside.
    device_name_label->setGeometry(70, 0, 60, 25);
    device_name_label->setMinimumSize(50, 25);
    device_name_label->setMaximumSize(60, 25);
    // The instrument names itself: its text is never read as markup.
    device_name_label->setTextFormat(Qt::PlainText);
    gridLayout->addWidget(left_widget, 0, 0);
    // Both side cells have fixed widths, so this column takes up the change when the strip is
    // resized and keeps the right part at the right edge.
    gridLayout->addItem(new QSpacerItem(307, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);

    right_widget_widget = form::make<QWidget>(strip, "right_widget_widget");
    right_widget_widget->setFixedSize(550, strip_height);
    gridLayout_2 = form::bare_grid(right_widget_widget, QStringLiteral("gridLayout_2"));
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 5, 0);
    // The groups take 440 px, the six gaps between them 36 and the right margin 5, 481 of the 550;
    // this spacer takes the rest and pushes them right.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    apl_log_button = pointing_button(right_widget_widget, "apl_log_button");
    apl_log_button->setFixedSize(80, 22);
    apl_log_button->setText(QStringLiteral("API Log  "));
    apl_log_button->setIcon(QIcon(QStringLiteral(":/function_menu/icon/function_menu/14.png")));
    apl_log_button->setIconSize(QSize(20, 16));
    horizontalLayout->addWidget(apl_log_button);

    widget = light_holder(right_widget_widget, "widget", 50);
    rec_label = caption(widget, "rec_label", rec_caption_width, "REC");
    rec_light_widget = place<QWidget>(widget, "rec_light_widget", 27, 5, 15, 15);
    horizontalLayout->addWidget(widget);

    pll_widget = light_holder(right_widget_widget, "pll_widget", 55);
    pll_ovi_label = caption(pll_widget, "pll_ovi_label", 31, "PLL");
    // Starts at 26, inside the caption's 31 px, and is made after the caption so that it lies on
    // top of it.
    pll_status_widget_1 = place<QWidget>(pll_widget, "pll_status_widget_1", 26, 0, 10, 22);
    pll_status_1 = form::make<QWidget>(pll_status_widget_1, "pll_status_1");
    pll_status_1->setGeometry(0, 0, 10, 22);
    pll_status_widget_2 = place<QWidget>(pll_widget, "pll_status_widget_2", 39, 0, 10, 22);
    pll_status_2 = form::make<QWidget>(pll_status_widget_2, "pll_status_2");
    pll_status_2->setGeometry(0, 0, 10, 22);
    horizontalLayout->addWidget(pll_widget);

    channel_ovld_widget_1 = light_holder(right_widget_widget, "channel_ovld_widget_1", 90);
    ovi_label = caption(channel_ovld_widget_1, "ovi_label", overload_caption_width, "CH1 OVL");
    // The caption ends at 57 and the lights span 60 to 70 and 73 to 83, which leaves 3 px before
    // each and fits the holder's 90.
    input_ovld_widget_1 = place<QWidget>(channel_ovld_widget_1, "input_ovld_widget_1", 60, 0, 10, 22);
    gain_ovld_widget_1 = place<QWidget>(channel_ovld_widget_1, "gain_ovld_widget_1", 73, 0, 10, 22);
    horizontalLayout->addWidget(channel_ovld_widget_1);

    channel_ovld_widget_2 = light_holder(right_widget_widget, "channel_ovld_widget_2", 90);
    ovi_label_3 = caption(channel_ovld_widget_2, "ovi_label_3", overload_caption_width, "CH2 OVL");
    input_ovld_widget_2 = place<QWidget>(channel_ovld_widget_2, "input_ovld_widget_2", 60, 0, 10, 22);
    gain_ovld_widget_2 = place<QWidget>(channel_ovld_widget_2, "gain_ovld_widget_2", 73, 0, 10, 22);
    horizontalLayout->addWidget(channel_ovld_widget_2);

    widget_4 = light_holder(right_widget_widget, "widget_4", 50);
    com_label = caption(widget_4, "com_label", 31, "COM");
    com_status_widget = place<QWidget>(widget_4, "com_status_widget", 34, 0, 10, 22);
    horizontalLayout->addWidget(widget_4);

    com_flag_clear_button = pointing_button(right_widget_widget, "com_flag_clear_button");
    com_flag_clear_button->setFixedSize(25, 22);
    com_flag_clear_button->setFont(normal_font());
    com_flag_clear_button->setText(QStringLiteral("C"));
    horizontalLayout->addWidget(com_flag_clear_button);

    // The row was made without a parent; adding it here hands it to the grid, which then lays out
    // its widgets.
    gridLayout_2->addLayout(horizontalLayout, 0, 0);
    gridLayout->addWidget(right_widget_widget, 0, 2);
}
