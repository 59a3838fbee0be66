/*
 * Builds the PID window's widgets in code and keeps pointers to those the window works with later.
 * setup_ui drives it: style sheet first, then the picture and the tool bar, then the outer layout,
 * and last the binding of slots, which finds only widgets that already hang under the window.
 * Small helpers give each widget its name, font and text; the builders place it and file both
 * copies of a setting in controls under its pid_control. Object names select style rules and
 * slots, so renaming a widget can silently cost it either. Fields sit at fixed pixel positions,
 * with no layout to move them.
 */
#include "tools/pid/pid_hs_manager_form.h"

#include "tools/pid/pid_resources.h"
#include "toolkit/form_build_tools.h"
#include "toolkit/toolkit_resources.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTabWidget>

namespace {

// The style sheet below spells out the same family for every QWidget, and a style sheet wins over
// setFont. A change of family has to be made in both places.
const QString form_family = QStringLiteral("Microsoft New Tai Lue");
// The number of rows a sample-interval list opens with before it scrolls; Qt's default would be
// 10.
constexpr int combo_visible_items = 19;

// The look of the whole window; the widgets add their own rules below.
const char form_style_sheet[] =
    "QWidget{font-family:\"Microsoft New Tai Lue\";color:rgb(70, 80, 98);font-size:13px;}"
    "QTabWidget{font-size:13px;border:none;background-color:rgb(255, 255, 255);}"
    "QTabBar::tab{height:0px;width:0px;}"
    "QLineEdit{font-size:13px;background-color:rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);"
    "color:rgb(70, 80, 98);border-radius:5px;}"
    "QLineEdit:disabled{background-color:rgb(220, 220, 220);}"
    "QComboBox{font-size:13px;background-color:rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);"
    "border-radius:5px;}"
    "QComboBox::drop-down{margin-right:2px;border:none;}"
    "QComboBox::down-arrow{width:12px;height:10px;left:4px;border-image:url(:/tab/icon/tab/Down.png);}"
    "QPushButton{background-color:rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);color:rgb(70, 80, 98);"
    "border-radius:5px;}"
    "QPushButton:hover{background-color:rgb(185, 185, 185);color:rgb(255, 255, 255);}"
    "QPushButton:pressed{background-color:rgb(165, 165, 165);color:rgb(255, 255, 255);}"
    "QPushButton:checked{background-color:rgb(81, 132, 99);color:rgb(255, 255, 255);}"
    "QComboBox QAbstractItemView QScrollBar:vertical{width:10px;background:#d0d2d4;}"
    "QComboBox QAbstractItemView QScrollBar::handle:vertical{border-radius:5px;background:rgb(160, 160, 160);}"
    "QComboBox QAbstractItemView QScrollBar::handle:vertical:hover{background:rgb(90, 91, 93);}"
    "QWidget#pid_hs_manager{border:none;background-color:rgb(255, 255, 255);}"
    "QWidget#pid_process_widget{background-color:rgb(245, 245, 245);border:2px solid rgb(0, 0, 0);"
    "border-radius:8px;}"
    "QWidget#pid_channel_background_widget{border:none;background-color:rgb(245, 245, 245);}"
    "QWidget#process_widget{border:none;}"
    "QWidget#tool_bar_separate_widget,QWidget#pid_scroll_area_widget{background-color:rgb(250, 250, 250);}"
    "QWidget#tool_bar_widget{background-color:rgb(226, 226, 226);border-top-style:none;border-right-style:none;"
    "border-bottom-style:none;border-left:2px solid rgb(226, 226, 226);}"
    "QLabel#input_value{color:rgb(108, 135, 253);}"
    "QLabel#output_value{color:rgb(255, 48, 86);}"
    "QComboBox#output_source_combox QAbstractItemView,QComboBox#output_source_combox_tab QAbstractItemView"
    "{min-width:150px;}"
    "QComboBox#pid_input_source_combox QAbstractItemView,QComboBox#pid_input_source_combox_tab QAbstractItemView"
    "{min-width:120px;}"
    "QComboBox#pid_sample_interval_value_combox QAbstractItemView,"
    "QComboBox#pid_input_source_combox_tab QAbstractItemView{min-width:100px;}"
    "QPushButton#pid_configure_tool_button{background-color:rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);"
    "color:rgb(70, 80, 98);border-radius:0px;}"
    "QPushButton#pid_configure_tool_button:hover{background-color:rgb(185, 185, 185);color:rgb(255, 255, 255);}"
    "QPushButton#pid_configure_tool_button:pressed{background-color:rgb(165, 165, 165);color:rgb(255, 255, 255);}"
    "QPushButton#pid_configure_tool_button:checked{background-color:rgb(81, 132, 99);color:rgb(255, 255, 255);}"
    "QWidget#pid_scroll_area_widget QLabel{background-color:rgb(250, 250, 250);}";

const char tool_bar_edit_style[] = "QLineEdit{background-color:rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);"
                                   "color:rgb(70, 80, 98);border-radius:5px;}";
const char tool_bar_caption_style[] = "color:rgb(70, 80, 98);";
// Only the knob shows, grey or green.
const char switch_style[] = "QPushButton{background-color:transparent;border:none;border-radius:0px;}";

// The translation context is the window class's name written out, since the form is no QObject and
// has no tr() of its own. Qt returns the text unchanged when no translation matches.
QString tr_text(const char *text)
{
    return QCoreApplication::translate("pid_hs_manager", text);
}

// The window's style sheet already fixes family and size, but says nothing about weight, so bold
// is the part of this font that makes a visible difference.
QFont form_font(bool bold)
{
    QFont font(form_family);
    font.setBold(bold);
    return font;
}

using form = form_build_tools;

// Replaces the margins of a bare grid; QMargins takes them as left, top, right, bottom.
QGridLayout *grid(QWidget *widget, const char *name, const QMargins &margins)
{
    QGridLayout *layout = form::bare_grid(widget, QString::fromLatin1(name));
    layout->setContentsMargins(margins);
    return layout;
}

QLabel *label(QWidget *parent, const char *name, const QRect &geometry, const char *text, bool bold,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *widget = form::make<QLabel>(parent, name, geometry);
    widget->setFont(form_font(bold));
    widget->setAlignment(alignment);
    widget->setText(tr_text(text));
    return widget;
}

// The placeholder is a grey hint that looks like a value, such as "1.000 V". The field's text()
// stays empty until something writes to it, so the hint must not be taken for a setting.
QLineEdit *line_edit(QWidget *parent, const char *name, const QRect &geometry, const char *placeholder,
                     Qt::Alignment alignment)
{
    auto *edit = form::make<QLineEdit>(parent, name, geometry);
    edit->setFont(form_font(false));
    edit->setAlignment(alignment);
    edit->setPlaceholderText(tr_text(placeholder));
    return edit;
}

QComboBox *combo_box(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *combo = form::make<QComboBox>(parent, name, geometry);
    combo->setFont(form_font(false));
    combo->setCursor(Qt::PointingHandCursor);
    return combo;
}

// The icon follows the checked state: Qt picks the Off image while unchecked and the On image
// while checked, which is why the button must be checkable. A click flips that state before
// clicked is emitted, so a slot already sees the new one.
QPushButton *enable_switch(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = form::make<QPushButton>(parent, name, geometry);
    button->setCheckable(true);
    QIcon icon;
    icon.addFile(QStringLiteral(":/lock_in/icon/lock_in/11.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/lock_in/icon/lock_in/12.png"), QSize(), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    // An upper bound, not the drawn size: Qt shrinks an icon to fit but does not enlarge a smaller
    // image. What reaches beyond the 30 by 30 button is cut off.
    button->setIconSize(QSize(65, 70));
    // A widget's own style sheet beats the one inherited from the window. Without it the general
    // hover, pressed and checked colours for QPushButton would fill the square behind the icon.
    button->setStyleSheet(QString::fromLatin1(switch_style));
    return button;
}

// A section of the settings panel: a coloured dot, its title and a line.
void section_head(QWidget *parent, const char *prefix, int y, const char *title, int title_width,
                  const QColor &dot, bool own_colour)
{
    // The copy into a QByteArray lets + join the suffixes; two plain char pointers cannot be
    // added. Each joined name is a temporary that lives only until its call returns.
    const QByteArray name = prefix;
    auto *sign = form::make<QLabel>(parent, name + "_sign", QRect(0, y + 3, 9, 9));
    // QColor::name() gives the "#rrggbb" form that style sheets accept: QColor(3, 183, 83) becomes
    // "#03b753". A radius of 4 on a 9 px square makes it a dot.
    sign->setStyleSheet(QStringLiteral("background-color:%1;border-radius:4px;").arg(dot.name()));
    auto *line = form::make<QFrame>(parent, name + "_line", QRect(70, y + 2, 130, 12));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Made after the line so that it lies on top of it. A title 70 px wide runs from x 15 to 85
    // and covers the first 15 px of the line, which starts at 70; the panel's QLabel rule gives it
    // a solid background that hides them.
    QLabel *caption = label(parent, name + "_label", QRect(15, y, title_width, 16), title, false);
    if (own_colour)
        caption->setStyleSheet(QString::fromLatin1(tool_bar_caption_style));
}

} // namespace

void pid_hs_manager_form::setup_ui(QWidget *window)
{
    // Both resource calls stand before the first use of a ":/" path, in the style sheet and in the
    // icons. An image whose resource is not registered when it is loaded stays blank.
    init_toolkit_resources();
    init_pid_resources();
    // A name given by the caller is kept. The rule for the window's own background in the style
    // sheet matches the name pid_hs_manager only, so under another name it does not apply.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("pid_hs_manager"));
    window->resize(1317, 335);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setStyleSheet(QString::fromLatin1(form_style_sheet));
    window->setWindowTitle(tr_text("Form"));

    // Three columns: picture, spacer, tool bar. The tool bar is fixed at 250 px, so extra width
    // goes to the other two. The least width, before any layout spacing, is 4 + (4 + 990 + 4) +
    // 250 = 1252 px.
    QGridLayout *layout = grid(window, "gridLayout", QMargins(4, 0, 0, 0));
    build_process_picture(window);
    build_tool_bar(window);
    layout->addWidget(pid_process_widget, 0, 0, 2, 1);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1, 1, 1);
    layout->addWidget(tool_bar_widget, 0, 2, 2, 1);

    // Connects each slot called on_<object name>_<signal> to the child with that name. It must
    // stay last: the settings page and its panel are created without a parent and join the
    // window's tree only in build_tool_bar. A name without a partner fails at run time with a
    // warning, not at compile time.
    QMetaObject::connectSlotsByName(window);
}

void pid_hs_manager_form::build_process_picture(QWidget *window)
{
    pid_process_widget = form::make<QWidget>(window, "pid_process_widget");
    pid_process_widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With the top margin of 9 and no bottom margin this leaves 308 px for process_widget, so this
    // limit takes effect before that widget's own maximum of 350. The lowest fields end at y 300
    // and still fit.
    pid_process_widget->setMaximumHeight(317);
    QGridLayout *layout = grid(pid_process_widget, "gridLayout_5", QMargins(4, 9, 4, 0));

    process_widget = form::make<QWidget>(pid_process_widget, "process_widget");
    process_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    process_widget->setMinimumWidth(990);
    process_widget->setMaximumHeight(350);
    // Lets a click on the empty picture take the focus away from a field. Losing the focus makes a
    // QLineEdit emit editingFinished, so the entry is finished without the Return key.
    process_widget->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(process_widget, 0, 0, 2, 1);

    build_picture_controls();
    // The channel buttons stand in the empty top-left corner of the picture
    // rather than in a column of their own, so that the window with its
    // settings panel fits a 1280 px wide screen.
    auto *channels = form::make<QWidget>(process_widget, "pid_channel_background_widget", QRect(0, 0, 50, 95));
    // Needs the background widget just created, since it looks it up by name to use it as the
    // buttons' parent.
    build_channel_buttons();
    channels->raise();
}

void pid_hs_manager_form::build_channel_buttons()
{
    auto *background = process_widget->findChild<QWidget *>(QStringLiteral("pid_channel_background_widget"));
    static const int tops[channel_buttons] = {0, 23, 46, 68};
    static const char *const names[channel_buttons] = {
        "lock_in_channel_1_option_button", "lock_in_channel_2_option_button", "lock_in_channel_3_option_button",
        "lock_in_channel_4_option_button"};
    for (int i = 0; i < channel_buttons; ++i) {
        // The buttons are 25 px high but stand 22 or 23 px apart, so neighbours overlap by 2 or 3
        // px: the first covers y 0 to 24 and the second starts at 23. The last ends at 93, within
        // the background's 95.
        QPushButton *button = form::make<QPushButton>(background, names[i], QRect(0, tops[i], 50, 25));
        button->setCheckable(true);
        // The first button matches the window's initial channel, 0. Nothing here makes the four
        // exclusive: a click alone does not uncheck the others.
        button->setChecked(i == 0);
        button->setCursor(Qt::PointingHandCursor);
        // The text is translated before the number goes in, so one entry, "PID%1", serves all four
        // buttons. A translation has to keep the %1.
        button->setText(tr_text("PID%1").arg(i + 1));
        channel_button[i] = button;
    }
}

void pid_hs_manager_form::build_picture_controls()
{
    using c = pid_control;
    QWidget *p = process_widget;
    const Qt::Alignment centred = Qt::AlignCenter;
    // The drawing is created first so that all later widgets lie above it. They are its siblings,
    // not its children, because a style without a selector would pass the border image on to
    // children. The offset of -40 cuts off the top 40 px and shifts the rest up: the D field at y
    // 275 lies over row 315 of the scaled drawing.
    pid_layout_widget = form::make<QWidget>(p, "pid_layout_widget", QRect(0, -40, 990, 341));
    pid_layout_widget->setStyleSheet(QStringLiteral("border-image:url(:/pid/icon/pid/1.png);"));

    // Takes the object name from the control table, which ties the field to its slot, and files it
    // as the process copy.
    const auto edit = [&](pid_control control, const QRect &geometry, const char *placeholder) {
        QLineEdit *field = line_edit(p, pid_control_figures_of(control).object_name, geometry, placeholder, centred);
        // Click focus keeps these fields out of the Tab key's chain; the tool-bar copies keep
        // QLineEdit's default, which accepts both.
        field->setFocusPolicy(Qt::ClickFocus);
        controls[std::size_t(control)].process = field;
    };
    // Returns the box so that a caller can set more on it, as the sample interval does with its
    // row count.
    const auto combo = [&](pid_control control, const QRect &geometry) {
        QComboBox *box = combo_box(p, pid_control_figures_of(control).object_name, geometry);
        controls[std::size_t(control)].process = box;
        return box;
    };

    label(p, "pid_input_source_label", {10, 155, 90, 15}, "Input Source", true);
    combo(c::input_source, {2, 175, 121, 25});
    // Unlike the placeholders this is real label text and stays on display until the window writes
    // a live value. Its colour comes from the style rule for the name input_value. It starts at x
    // 50, where the channel buttons' background ends.
    input_value = label(p, "input_value", {50, 100, 70, 20}, "1.000 V", true, centred);
    label(p, "pid_sample_interval_value_label", {126, 155, 90, 15}, "Sample Rate", true);
    combo(c::sample_interval, {126, 175, 104, 25})->setMaxVisibleItems(combo_visible_items);
    // The sample-rate list is wide enough for "3.90625 kHz": the set point's
    // caption and field stand just below it, still under the summing point.
    label(p, "set_point_value_label", {210, 202, 80, 15}, "Set Point", true);
    edit(c::set_point, {210, 218, 80, 25}, "1.000 V");
    label(p, "p_value_label", {370, 50, 70, 15}, "P Value", true);
    edit(c::p, {370, 65, 80, 25}, "100.000 m");
    label(p, "i_value_label", {370, 155, 80, 15}, "I Value(1/s)", true);
    edit(c::i, {370, 175, 80, 25}, "10.000 m");
    label(p, "d_value_label", {370, 255, 80, 15}, "D Value(s)", true);
    edit(c::d, {370, 275, 80, 25}, "0.000 n");
    // The captions "Up Limit" and "Down Limit" appear twice in the picture. This pair belongs to
    // the integral limits, the pair at x 795 to up_limit and down_limit.
    label(p, "pid_up_limit_integral_label", {510, 65, 80, 15}, "Up Limit", true);
    edit(c::integral_up_limit, {510, 80, 80, 25}, "0.000 n");
    label(p, "pid_down_limit_integral_label", {510, 155, 80, 15}, "Down Limit", true);
    edit(c::integral_down_limit, {510, 175, 80, 25}, "0.000 n");
    label(p, "pid_filter_label", {510, 255, 85, 15}, "Filter BW(Hz)", true);
    edit(c::filter_bw, {510, 275, 80, 25}, "0.000 n");
    label(p, "pid_offset_label", {690, 155, 80, 15}, "Offset", true);
    edit(c::offset, {690, 175, 80, 25}, "0.000 n");
    label(p, "up_limit_range_label", {795, 60, 80, 15}, "Up Limit", true);
    edit(c::up_limit, {795, 80, 80, 25}, "1.000 V");
    label(p, "down_limit_range_label", {795, 155, 80, 15}, "Down Limit", true);
    edit(c::down_limit, {795, 175, 80, 25}, "1.000 mV");
    // Being created later, it would cover a corner of the up limit field: that field reaches x 874
    // and y 104, while the read-out starts at 860 and 100, so they share 15 by 5 px.
    output_value = label(p, "output_value", {860, 100, 90, 20}, "1.000 V", true, centred);
    // Where the two overlap, the field lies above the read-out.
    controls[std::size_t(c::up_limit)].process->raise();
    label(p, "output_source_label_1", {886, 155, 100, 15}, "Output Source", true, centred);
    combo(c::output_source, {886, 175, 100, 25});
    label(p, "pid_output_switch_label", {930, 50, 50, 15}, "Enable", true, centred);
    // The name is written out here, while the tool-bar copy takes it from the control table plus
    // "_tab". Both must agree with the window's two clicked slots, or one switch goes dead.
    controls[std::size_t(c::enable)].process = enable_switch(p, "pid_output_switch_button", {940, 65, 30, 30});
}

void pid_hs_manager_form::build_tool_bar(QWidget *window)
{
    tool_bar_widget = form::make<QWidget>(window, "tool_bar_widget");
    tool_bar_widget->setFixedWidth(250);
    // Row 1 holds only the Configure button, in the middle column; the white line above and the
    // panel area below span all three columns.
    QGridLayout *layout = grid(tool_bar_widget, "gridLayout_3", QMargins(2, 0, 0, 0));

    auto *white_line = form::make<QWidget>(tool_bar_widget, "widget_3");
    white_line->setFixedSize(240, 1);
    white_line->setStyleSheet(QStringLiteral("background-color:rgb(255, 255, 255);"));
    layout->addWidget(white_line, 0, 0, 1, 3);

    auto *configure = form::make<QPushButton>(tool_bar_widget, "pid_configure_tool_button");
    configure->setText(tr_text("Configure"));
    configure->setFont(form_font(true));
    configure->setIcon(QIcon(QStringLiteral(":/tab/icon/tab/1.png")));
    configure->setIconSize(QSize(13, 13));
    configure->setMinimumHeight(26);
    configure->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    configure->setCursor(Qt::PointingHandCursor);
    layout->addWidget(configure, 1, 1, 1, 1);

    auto *outside = form::make<QWidget>(tool_bar_widget, "tool_bar_outside_widget");
    QGridLayout *outside_layout = grid(outside, "gridLayout_6", QMargins(0, 0, 0, 0));
    tool_bar_separate_widget = form::make<QWidget>(outside, "tool_bar_separate_widget");
    tool_bar_separate_widget->setFixedWidth(20);
    outside_layout->addWidget(tool_bar_separate_widget, 0, 0, 1, 1);
    tool_bar_function_tab_widget = form::make<QTabWidget>(outside, "tool_bar_function_tab_widget");
    tool_bar_function_tab_widget->setMinimumWidth(190);
    tool_bar_function_tab_widget->setMaximumHeight(8879);
    tool_bar_function_tab_widget->setIconSize(QSize(16, 16));
    tool_bar_function_tab_widget->setMovable(false);
    tool_bar_function_tab_widget->setTabBarAutoHide(false);
    outside_layout->addWidget(tool_bar_function_tab_widget, 0, 1, 1, 1);
    layout->addWidget(outside, 2, 0, 1, 3);

    // Created without a parent; addTab below hands it to the tab widget, which then owns it.
    auto *page = form::make<QWidget>(nullptr, "pid_configure_parameters_tab");
    tool_bar_pid_function_scroll_area = form::make<QScrollArea>(page, "tool_bar_pid_function_scroll_area");
    tool_bar_pid_function_scroll_area->setFrameShape(QFrame::NoFrame);
    tool_bar_pid_function_scroll_area->setWidgetResizable(true);
    grid(page, "gridLayout_2", QMargins(0, 0, 0, 0))->addWidget(tool_bar_pid_function_scroll_area, 0, 0, 1, 1);
    // Also starts without a parent and passes to the scroll area in setWidget. Because the area
    // resizes its widget, the width given here is only a starting value.
    pid_scroll_area_widget = form::make<QWidget>(nullptr, "pid_scroll_area_widget", QRect(0, 0, 209, 610));
    // The panel has no layout to report how much room it needs, so this minimum is what makes the
    // area scroll instead of squeezing it. The last row ends at 564 + 25 = 589; rows added below
    // 610 need a larger value.
    pid_scroll_area_widget->setMinimumHeight(610);
    build_settings_panel();
    tool_bar_pid_function_scroll_area->setWidget(pid_scroll_area_widget);
    // The title is empty, and the style sheet gives tabs zero width and height, so the page shows
    // without a tab above it.
    tool_bar_function_tab_widget->addTab(page, QString());
    tool_bar_function_tab_widget->setCurrentIndex(0);
}

void pid_hs_manager_form::build_settings_panel()
{
    using c = pid_control;
    QWidget *p = pid_scroll_area_widget;
    // The suffix keeps the two copies apart for slot binding and style rules: the slots for this
    // panel have "_tab" between the table's name and the signal.
    const auto tab_name = [](pid_control control) {
        return QByteArray(pid_control_figures_of(control).object_name) + "_tab";
    };
    const auto caption = [&](const char *name, const QRect &geometry, const char *text) {
        label(p, name, geometry, text, false)->setStyleSheet(QString::fromLatin1(tool_bar_caption_style));
    };
    const auto edit = [&](pid_control control, const QRect &geometry, const char *placeholder) {
        QLineEdit *field = line_edit(p, tab_name(control), geometry, placeholder, Qt::AlignRight | Qt::AlignVCenter);
        field->setStyleSheet(QString::fromLatin1(tool_bar_edit_style));
        controls[std::size_t(control)].tool_bar = field;
    };
    const auto combo = [&](pid_control control, const QRect &geometry) {
        QComboBox *box = combo_box(p, tab_name(control), geometry);
        controls[std::size_t(control)].tool_bar = box;
        return box;
    };

    // At the form's x of -10 the caption's first letter lay outside the panel.
    caption("pid_output_switch_label_tab", {0, 10, 71, 25}, "PID Enable");
    QPushButton *enable = enable_switch(p, tab_name(c::enable), {170, 10, 30, 30});
    enable->setCursor(Qt::PointingHandCursor);
    controls[std::size_t(c::enable)].tool_bar = enable;

    section_head(p, "pid_input_segarator", 47, "PID Input", 60, QColor(3, 183, 83), false);
    label(p, "pid_input_surce_label", {0, 74, 91, 25}, "Input Source", false);
    combo(c::input_source, {90, 74, 120, 25});

    section_head(p, "pid_setting_segarator", 117, "PID Setting", 70, QColor(255, 48, 86), true);
    // Rows are placed by hand, 25 px high and 35 px apart: 144 for P, 179 for I, down to 354 for
    // the sample interval; the set point follows at 390. A new row means moving everything beneath
    // it.
    caption("p_label_tab", {0, 144, 71, 25}, "P Value");
    edit(c::p, {129, 144, 71, 25}, "100.000 m");
    caption("i_label_Tab", {0, 179, 71, 25}, "I Value(1/s)");
    edit(c::i, {129, 179, 71, 25}, "10.000 m");
    caption("d_label_tab", {0, 214, 71, 25}, "D Value(s)");
    edit(c::d, {129, 214, 71, 25}, "0.000 n");
    caption("pid_up_limit_integral_label_tab", {1, 249, 101, 25}, "Integral Up Limit");
    edit(c::integral_up_limit, {130, 249, 71, 25}, "0.000 n");
    caption("pid_down_limit_integral_label_tab", {0, 284, 121, 25}, "Integral Down Limit");
    edit(c::integral_down_limit, {129, 284, 71, 25}, "0.000 n");
    caption("pid_differential_filter_label_tab", {0, 319, 90, 25}, "Filter BW(Hz)");
    edit(c::filter_bw, {129, 319, 71, 25}, "0.000 n");
    caption("pid_sample_interval_label_tab", {0, 354, 101, 25}, "Sample Interval");
    combo(c::sample_interval, {94, 354, 115, 25})->setMaxVisibleItems(combo_visible_items);
    caption("reference_source_label", {1, 390, 101, 25}, "Set Point Value");
    edit(c::set_point, {130, 390, 71, 25}, "1.000 V");

    section_head(p, "pid_output_segarator", 432, "PID Output", 70, QColor(66, 83, 232), true);
    // The 35 px step starts again under this heading, from 459 to 564.
    caption("up_limit_tab", {0, 459, 71, 25}, "Up Limit");
    edit(c::up_limit, {129, 459, 71, 25}, "1.000 V");
    caption("down_limit_range_Tab", {0, 494, 71, 25}, "Dn Limit");
    edit(c::down_limit, {129, 494, 71, 25}, "1.000 mV");
    caption("pid_center_label_tab", {0, 529, 71, 25}, "Offset");
    edit(c::offset, {129, 529, 71, 25}, "0.000 n");
    caption("output_Select_label", {0, 564, 91, 25}, "Output Source");
    combo(c::output_source, {94, 564, 115, 25});
}
