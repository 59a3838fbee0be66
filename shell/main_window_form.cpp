/*
 * Builds the whole widget tree of the main window in one pass, with geometry, style sheets and
 * object names set in code. setup_ui makes the central widget and its grid, lets setup_title_bar
 * fill row 0, puts the page stack across row 1, then has the instrument page and the logo strip
 * built into the stack's first page. The helpers take no arguments: they use members that setup_ui
 * has already set as parents and layouts, so the order of the calls matters. Qt's parent-child
 * ownership deletes the widgets, and the pointers kept in the form are only for access.
 */
#include "shell/main_window_form.h"

#include "shell/lock_in_menu_bar_manager.h"
#include "shell/logo_dot.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int title_bar_height_px = 50;
// Equal to the title bar height, so each square button fills the bar from top to bottom.
constexpr int window_button_side_px = 50;
// The window fits a 1280 x 800 laptop screen; the work space takes what the
// title bar leaves of that height.
constexpr int minimum_window_width_px = 1280;
// 800 - 50 = 750 px.
constexpr int minimum_work_space_height_px = 800 - title_bar_height_px;

// Set on the buttons' container, so the # selectors match the object names given by window_button;
// renaming a button drops its rules. The pressed rules must follow the hover rules: a pressed
// button is usually hovered too, and at equal weight the later rule wins. In #80c7c7c7 the first
// pair is alpha, about half opaque. No rule here gives window_max_button an image, so its icon has
// to be set elsewhere.
const char *const window_buttons_style =
    "QPushButton{background-color:transparent;border:none;border-radius:0px;}\n"
    "#window_min_button{image:url(:/main_window/icon/main_window/minimize-button1.png);}\n"
    "#window_min_button:hover,#window_max_button:hover{background-color:#80c7c7c7;}\n"
    "#window_min_button:pressed,#window_max_button:pressed{background-color:#80808080;}\n"
    "#window_close_button{image:url(:/main_window/icon/main_window/close-button1.png);}\n"
    "#window_close_button:hover{image:url(:/main_window/icon/main_window/close-button2.png);"
    "background-color:#e81123;}\n"
    "#window_close_button:pressed{image:url(:/main_window/icon/main_window/close-button2.png);"
    "background-color:#8c0a15;}";

// Parsed as HTML, hence &amp; for a plain ampersand. The sizes in the spans override the font size
// set on the text widget.
const char *const console_name_html =
    "<p align=\"center\" style=\"margin:0;\"><span style=\"font-size:32pt; color:#005326;\">"
    "KTX Korva Doved</span></p>"
    "<p align=\"center\" style=\"margin:0;\"><span style=\"font-size:24pt; color:#005326;\">"
    "Instrument Control &amp; Measurement Platform</span></p>";

// This is #005826, slightly different from the #005326 of the console name.
const QColor logo_point_color(0, 88, 38);

QWidget *named_widget(const char *name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The button is placed by fixed geometry, not by a layout, so x is its offset inside the parent.
// Without focus, a click on it does not take the keyboard from the widget in use.
QPushButton *window_button(const char *name, int x, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, 0, window_button_side_px, window_button_side_px);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// Call once per form with a non-null window: the pointer is used unchecked, and a second call
// would overwrite every member with a new tree.
void main_window_form::setup_ui(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("main_window"));
    window->resize(1350, 840);
    // Only the width is limited here. The height limit comes from the layout: 50 px of title bar
    // plus 750 px of work space gives at least 800.
    window->setMinimumWidth(minimum_window_width_px);
    window->setWindowTitle(QStringLiteral("Korva Doved DIZ"));
    window->setAnimated(false);

    centralwidget = named_widget("centralwidget", window);
    gridLayout_3 = new QGridLayout(centralwidget);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    // No gaps or margins, so the title bar reaches the window edges and touches the page stack.
    gridLayout_3->setSpacing(0);
    gridLayout_3->setContentsMargins(0, 0, 0, 0);

    setup_title_bar();

    function_work_space_windows_widget = new QStackedWidget(centralwidget);
    function_work_space_windows_widget->setObjectName(QStringLiteral("function_work_space_windows_widget"));
    function_work_space_windows_widget->setMinimumSize(minimum_window_width_px - 4, minimum_work_space_height_px);
    function_page_widget = named_widget("function_page_widget", function_work_space_windows_widget);
    page_2 = named_widget("page_2", function_work_space_windows_widget);
    page_2->setMinimumSize(minimum_window_width_px - 2, minimum_work_space_height_px - 50);
    // The order of these two calls sets the page numbers: function_page_widget gets 0, which
    // main_window::instrument_page relies on, and page_2 gets 1. A page inserted at 1 later moves
    // page_2 to 2.
    function_work_space_windows_widget->addWidget(function_page_widget);
    function_work_space_windows_widget->addWidget(page_2);
    // Row 1, spanning all three title bar columns.
    gridLayout_3->addWidget(function_work_space_windows_widget, 1, 0, 1, 3);

    auto *page_layout = new QVBoxLayout(function_page_widget);
    page_layout->setSpacing(0);
    page_layout->setContentsMargins(0, 0, 0, 0);
    // Must run before the next line, which adds the stack that this call creates. The same holds
    // for the logo strip below.
    setup_instrument_page();
    page_layout->addWidget(instruement_devcie_information_stacked_widget);
    setup_bottom_logo_strip();
    page_layout->addWidget(bottom_logo_widget);

    function_work_space_windows_widget->setCurrentIndex(0);
    window->setCentralWidget(centralwidget);
}

// Fills the three cells of grid row 0. Logo and buttons have fixed widths, 80 and 150 px, so the
// menu in the middle absorbs every change of width: 1350 - 230 = 1120 px at the start size, 1050
// px at the minimum.
void main_window_form::setup_title_bar()
{
    titile_logo_widget = named_widget("titile_logo_widget", centralwidget);
    titile_logo_widget->setFixedSize(80, title_bar_height_px);
    titile_logo_widget->setStyleSheet(QStringLiteral("background-color: white;"));
    Title_Logo = new QLabel(titile_logo_widget);
    Title_Logo->setObjectName(QStringLiteral("Title_Logo"));
    Title_Logo->setGeometry(0, 0, 80, title_bar_height_px);
    Title_Logo->setPixmap(QPixmap(QStringLiteral(":/logo/icon/logo/KTX_LOGO_2.png")));
    Title_Logo->setAlignment(Qt::AlignCenter);
    gridLayout_3->addWidget(titile_logo_widget, 0, 0);

    function_menu_widget = named_widget("function_menu_widget", centralwidget);
    // Only the height is fixed; a fixed width would stop this column from following the window.
    function_menu_widget->setFixedHeight(title_bar_height_px);
    function_menu_widget->setStyleSheet(QStringLiteral("background-color: white;"));
    auto *menu_grid = new QGridLayout(function_menu_widget);
    menu_grid->setSpacing(0);
    menu_grid->setContentsMargins(0, 0, 0, 0);
    // The function menu bar; its connect dialog takes the main window as parent.
    menu_bar_widget = new lock_in_menu_bar_manager(function_menu_widget);
    menu_bar_widget->setObjectName(QStringLiteral("menu_bar_widget"));
    menu_grid->addWidget(menu_bar_widget, 0, 0);
    gridLayout_3->addWidget(function_menu_widget, 0, 1);

    title_windows_prpperty_widget = named_widget("title_windows_prpperty_widget", centralwidget);
    title_windows_prpperty_widget->setFixedSize(3 * window_button_side_px, title_bar_height_px);
    title_windows_prpperty_widget->setAttribute(Qt::WA_StyledBackground);
    // The # selector keeps the white on the strip itself; a declaration without a selector would
    // apply to its child widgets as well.
    title_windows_prpperty_widget->setStyleSheet(QString::fromLatin1(window_buttons_style)
                                                 + QStringLiteral("\n#title_windows_prpperty_widget{background-color:white;}"));
    // Offsets 0, 50 and 100 put the right edge of the last button at 150, exactly the width of the
    // container.
    window_min_button = window_button("window_min_button", 0, title_windows_prpperty_widget);
    window_max_button = window_button("window_max_button", window_button_side_px, title_windows_prpperty_widget);
    window_close_button = window_button("window_close_button", 2 * window_button_side_px, title_windows_prpperty_widget);
    gridLayout_3->addWidget(title_windows_prpperty_widget, 0, 2);
}

// Builds an inner stack of two pages. Only the first gets content here: the console name on top,
// then a row whose middle column holds the caption and the scroll area. page_3 stays empty.
void main_window_form::setup_instrument_page()
{
    instruement_devcie_information_stacked_widget = new QStackedWidget(function_page_widget);
    instruement_devcie_information_stacked_widget->setObjectName(
        QStringLiteral("instruement_devcie_information_stacked_widget"));
    page = named_widget("page", instruement_devcie_information_stacked_widget);
    page_3 = named_widget("page_3", instruement_devcie_information_stacked_widget);
    instruement_devcie_information_stacked_widget->addWidget(page);
    instruement_devcie_information_stacked_widget->addWidget(page_3);
    instruement_devcie_information_stacked_widget->setCurrentWidget(page);

    auto *page_layout = new QVBoxLayout(page);
    page_layout->setSpacing(0);
    page_layout->setContentsMargins(0, 0, 0, 0);

    console_name_widget = named_widget("console_name_widget", page);
    console_name_widget->setFixedHeight(144);
    auto *name_layout = new QVBoxLayout(console_name_widget);
    name_layout->setContentsMargins(0, 0, 0, 0);
    // A text edit serves as a label for the two-line rich text; disabling it, making it read-only
    // and hiding the scroll bars keeps it from reacting to the user.
    console_name_label = new QTextEdit(console_name_widget);
    console_name_label->setObjectName(QStringLiteral("console_name_label"));
    console_name_label->setEnabled(false);
    console_name_label->setFrameShape(QFrame::NoFrame);
    console_name_label->setReadOnly(true);
    console_name_label->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    console_name_label->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Family and weight take effect; the 37 pt give way to the 32 and 24 pt of the HTML.
    QFont name_font(QStringLiteral("Arial"), 37);
    name_font.setBold(true);
    console_name_label->setFont(name_font);
    console_name_label->setHtml(QString::fromLatin1(console_name_html));
    name_layout->addWidget(console_name_label);
    page_layout->addWidget(console_name_widget);

    auto *row = new QWidget(page);
    auto *row_layout = new QHBoxLayout(row);
    row_layout->setSpacing(0);
    row_layout->setContentsMargins(0, 0, 0, 0);
    left_space_widget = named_widget("left_space_widget", row);
    middle_space_widget = named_widget("middle_space_widget", row);
    right_space_widget = named_widget("right_space_widget", row);
    // The sides have stretch 1 and the middle none, so spare width goes to the sides in equal
    // parts. In a 1350 px row with the middle at 1151, 199 px remain, about 99 for each side.
    middle_space_widget->setMinimumWidth(1151);
    for (QWidget *space : {left_space_widget, middle_space_widget, right_space_widget}) {
        space->setAttribute(Qt::WA_StyledBackground);
        space->setStyleSheet(QStringLiteral("background-color: white;"));
    }
    row_layout->addWidget(left_space_widget, 1);
    row_layout->addWidget(middle_space_widget);
    row_layout->addWidget(right_space_widget, 1);
    page_layout->addWidget(row, 1);

    auto *middle_layout = new QVBoxLayout(middle_space_widget);
    middle_layout->setContentsMargins(0, 0, 0, 0);
    instruement_device_line_edit = new QLineEdit(middle_space_widget);
    instruement_device_line_edit->setObjectName(QStringLiteral("instruement_device_line_edit"));
    instruement_device_line_edit->setEnabled(false);
    instruement_device_line_edit->setText(QStringLiteral("Devices:"));
    instruement_device_line_edit->setStyleSheet(QStringLiteral(
        "font-family: \"Microsoft New Tai Lue\"; font-weight: bold; font-size: 15px;"
        " color: rgb(84, 100, 120); border: none; background: transparent;"));
    middle_layout->addWidget(instruement_device_line_edit);

    instrument_type_scrollArea = new QScrollArea(middle_space_widget);
    instrument_type_scrollArea->setObjectName(QStringLiteral("instrument_type_scrollArea"));
    // Lets the contents widget follow the size of the viewport instead of keeping its own size.
    instrument_type_scrollArea->setWidgetResizable(true);
    instrument_type_widget_contents = named_widget("instrument_type_widget_contents", instrument_type_scrollArea);
    instrument_type_widget_contents->setAttribute(Qt::WA_StyledBackground);
    instrument_type_widget_contents->setStyleSheet(QStringLiteral("background-color: rgb(239, 234, 234);"));
    instrument_type_scrollArea->setWidget(instrument_type_widget_contents);
    // Stretch 1 gives the scroll area the remaining height, while the caption keeps its own.
    middle_layout->addWidget(instrument_type_scrollArea, 1);
}

void main_window_form::setup_bottom_logo_strip()
{
    bottom_logo_widget = named_widget("bottom_logo_widget", function_page_widget);
    // The 61 px logo leaves 19 px for the layout's top and bottom margins, which keep the style's
    // defaults here.
    bottom_logo_widget->setMaximumHeight(80);
    auto *layout = new QHBoxLayout(bottom_logo_widget);

    logo_animation_widget = named_widget("logo_animation_widget", bottom_logo_widget);
    logo_animation_widget->setFixedSize(200, 61);
    // The dots start at the three corners they travel between.
    const struct {
        // Address of the form member that receives the new dot, so the loop can both create the
        // dots and store them.
        QWidget **dot;
        const char *name;
        int x, y;
    } dots[] = {
        {&logo_point_1, "logo_point_1", 7, 2},
        {&logo_point_2, "logo_point_2", 50, 27},
        {&logo_point_3, "logo_point_3", 7, 50},
    };
    // The second entry, for example, stores its dot in logo_point_2 at (50, 27). With a side of 8
    // px it ends at x = 58, left of the logo picture that starts at 66.
    for (const auto &dot : dots) {
        *dot.dot = new logo_dot(logo_point_color, logo_animation_widget);
        (*dot.dot)->setObjectName(QString::fromLatin1(dot.name));
        (*dot.dot)->setGeometry(dot.x, dot.y, 8, 8);
    }
    Logo_label_4 = new QLabel(logo_animation_widget);
    Logo_label_4->setObjectName(QStringLiteral("Logo_label_4"));
    Logo_label_4->setGeometry(66, 0, 120, 61);
    Logo_label_4->setPixmap(QPixmap(QStringLiteral(":/logo/icon/logo/KTX_LOGO.png")));
    layout->addWidget(logo_animation_widget);
    // Takes the spare width, which pushes the version text to the right edge.
    layout->addStretch(1);

    Version_label = new QLabel(bottom_logo_widget);
    Version_label->setObjectName(QStringLiteral("Version_label"));
    Version_label->setText(QStringLiteral("Software Version:L1.3.4.260715"));
    Version_label->setStyleSheet(QStringLiteral(
        "font-family: \"Microsoft New Tai Lue\"; font-size: 12px; color: rgb(132, 132, 132);"));
    layout->addWidget(Version_label);
}
