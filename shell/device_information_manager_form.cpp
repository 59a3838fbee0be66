/*
 * Lays out the device window as a row of foldable sections inside a scroll area. Each section gets
 * a title, a fold button, a content area and a hidden caption strip from build_section; the
 * information and communication contents are then filled with rows on a common grid, and the
 * preset section only receives an empty layout for a panel added later. Object names are built
 * from section prefixes and must agree with the style sheet and with the slot bound by name at the
 * end.
 */
#include "shell/device_information_manager_form.h"

#include "shell/connect_resources.h"
#include "shell/shell_resources.h"
#include "toolkit/form_build_tools.h"
#include "toolkit/quick_widget_tools.h"
#include "toolkit/toolkit_resources.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QQuickWidget>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Leaves room above the content for the title, which ends at y = 28, and the fold button, which
// ends at y = 48.
constexpr int content_top = 50;
constexpr int content_height = 285;
// A strip ends at y = 50 + 391 = 441; a section lower than that cuts it off at its own bottom
// edge.
constexpr int strip_height = 391;
// Field rows: the label from the left edge, the value from x = 130.
constexpr int label_x = 10;
// Labels end at x = 125, which leaves 5 pixels before the values.
constexpr int label_width = 115;
constexpr int value_x = 130;
constexpr int value_width = 160;
constexpr int row_height = 25;
// A 25-pixel row and a 10-pixel gap; changing the row height alone changes the gap.
constexpr int row_step = 35;
// A line edit's border and inner margins on both sides, and the cursor.
constexpr int line_edit_chrome = 8;
// The widest a value field may be in the 300-pixel Information section.
constexpr int section_room = 300 - value_x - 2;

// The rules with # match object names, most of which are put together in build_section. A name
// that no longer matches loses its rule without any message.
const char window_style[] =
    "QWidget{font-size: 13px; font-family: \"Microsoft New Tai Lue\"; color: rgb(70, 80, 98);}"
    "QTabBar::tab{width: 0px; height: 0px;}"
    "QComboBox, QLineEdit, QTextEdit{background-color: rgb(255, 255, 255); border: 1px solid rgb(225, 225, 225);"
    " border-radius: 5px;}"
    "QLineEdit:disabled, QTextEdit:disabled{background-color: rgb(220, 220, 220);}"
    "QComboBox::drop-down{border: none;}"
    "QComboBox::down-arrow{image: url(:/tab/icon/tab/Down.png);}"
    "QScrollArea#information_scroll_area, QWidget#scrollAreaWidgetContents{background-color: rgb(255, 255, 255);"
    " border: none;}"
    "QWidget#information_widget, QWidget#presets_widget, QWidget#communication_widget, QWidget#status_widget,"
    " QWidget#status_information_widget, QWidget#status_presets_widget, QWidget#status_communication_widget,"
    " QWidget#save_load_widget, QWidget#network_widget{background-color: rgb(245, 245, 245);}"
    "QLabel#information_label, QLabel#presets_label, QLabel#communication_label, QLabel#status_label{"
    "font-size: 15px; font-weight: bold;}";

QString tr_text(const char *text)
{
    return QCoreApplication::translate("device_information_manager", text);
}

using form = form_build_tools;

// Row 0 starts at y = 10 and row 2 at 10 + 2 * 35 = 80, measured from the top of the parent
// widget.
QRect label_cell(int row)
{
    return QRect(label_x, 10 + row * row_step, label_width, row_height);
}

// The height can exceed one row, but the rows below do not move: a 50-pixel cell in row 4 covers y
// = 150 to 200, over the start of row 5 at 185.
QRect value_cell(int row, int height = row_height)
{
    return QRect(value_x, 10 + row * row_step, value_width, height);
}

QLabel *row_label(QWidget *parent, const char *name, const char *text, int row)
{
    auto *label = form::make<QLabel>(parent, QString::fromLatin1(name), label_cell(row));
    label->setText(tr_text(text));
    return label;
}

// Unlike a label, the value is not translated. A disabled field cannot be edited and takes the
// grey ground of the style sheet.
QLineEdit *value_edit(QWidget *parent, const char *name, int row, const char *text, bool enabled)
{
    auto *edit = form::make<QLineEdit>(parent, QString::fromLatin1(name), value_cell(row));
    edit->setText(QString::fromLatin1(text));
    edit->setEnabled(enabled);
    return edit;
}

} // namespace

void device_information_manager_form::setup_ui(QWidget *window)
{
    // Resources are registered before anything names an image by its ":/" path.
    init_toolkit_resources();
    init_shell_resources();
    init_connect_resources();
    window->setObjectName(QStringLiteral("device_information_manager"));
    window->setWindowTitle(tr_text("Form"));
    window->resize(1345, 335);
    window->setStyleSheet(QString::fromLatin1(window_style));

    information_scroll_area = form::make<QScrollArea>(window, QStringLiteral("information_scroll_area"));
    information_scroll_area->setWidgetResizable(true);
    // Starts without a parent; the scroll area takes ownership in setWidget below.
    scrollAreaWidgetContents = form::make<QWidget>(nullptr, QStringLiteral("scrollAreaWidgetContents"));
    // 50 + 285 = 335, the window's initial height. In a lower window the area scrolls instead of
    // squeezing the sections.
    scrollAreaWidgetContents->setMinimumHeight(content_top + content_height);
    gridLayout_2 = form::bare_grid(scrollAreaWidgetContents, QStringLiteral("gridLayout_2"));
    for (int i = 0; i < section_count; ++i) {
        build_section(sections[i]);
        gridLayout_2->addWidget(sections[i].widget, 0, i);
    }
    // The last column alone stretches, so it takes the spare width and the sections stay packed at
    // the left.
    empty_widget = form::make<QWidget>(scrollAreaWidgetContents, QStringLiteral("empty_widget"));
    gridLayout_2->addWidget(empty_widget, 0, section_count);
    gridLayout_2->setColumnStretch(section_count, 1);
    information_scroll_area->setWidget(scrollAreaWidgetContents);
    form::bare_grid(window, QStringLiteral("gridLayout"))->addWidget(information_scroll_area, 0, 0);

    build_information(sections[information].content);
    build_communication(sections[communication].content);
    // Runs after the combo box has its entries, so filling it does not call the index slot. Every
    // child that a slot is named after must exist by now.
    QMetaObject::connectSlotsByName(window);
}

// Writes the new widgets back into the section, where the manager later finds them for folding and
// for the captions.
void device_information_manager_form::build_section(section &s)
{
    const QString prefix = QString::fromLatin1(s.prefix);
    s.widget = form::make<QWidget>(scrollAreaWidgetContents, prefix + QStringLiteral("_widget"));
    // Sections start unfolded, with the content visible and the strip hidden.
    s.widget->setFixedWidth(s.expanded_width);

    s.title = form::make<QLabel>(s.widget, prefix + QStringLiteral("_label"), QRect(10, 3, 200, 25));
    s.title->setText(tr_text(s.title_text));
    s.button = form::make<QToolButton>(s.widget, prefix + QStringLiteral("_button"), QRect(5, 28, 20, 20));
    s.button->setCursor(Qt::PointingHandCursor);
    s.button->setIcon(QIcon(QStringLiteral(":/lock_in/icon/lock_in/2.png")));
    s.button->setIconSize(QSize(16, 14));

    // The strip lies under the content and shows only while the section is folded.
    s.strip = form::make<QWidget>(s.widget, QStringLiteral("min_") + prefix + QStringLiteral("_widget"),
                                  QRect(5, content_top, 20, strip_height));
    s.caption = quick_widget_tools::create_view(QString::fromLatin1(s.caption_name), quick_widget_tools::caption_url,
                                                s.strip);
    form::bare_grid(s.strip, QStringLiteral("strip_layout"))->addWidget(s.caption, 0, 0);
    s.strip->hide();

    // The preset section is recognised by its address, so the argument must be the element of
    // sections itself; a copy would get the general name and no layout for the panel.
    const QString content_name = &s == &sections[save_load] ? QStringLiteral("save_load_widget")
                                                             : QStringLiteral("status_") + prefix + QStringLiteral("_widget");
    s.content = form::make<QWidget>(s.widget, content_name, QRect(0, content_top, s.expanded_width, content_height));
    if (&s == &sections[save_load])
        build_save_load(s);
}

void device_information_manager_form::build_information(QWidget *content)
{
    row_label(content, "manufacturer_label", "Manufacturer", 0);
    manufacturer_edit = value_edit(content, "manufacturer_edit", 0, "Veltro Scientific Instruments", false);
    // Shows the start of the name when it does not fit.
    manufacturer_edit->setCursorPosition(0);
    // The maker's name is wider in the substitute font than the form's field:
    // the field takes what the name needs, within the section.
    QFont font(QStringLiteral("Microsoft New Tai Lue"));
    // Has to agree with the 13px and the family in the style sheet, or the measured width is not
    // that of the drawn text.
    font.setPixelSize(13);
    const int name_width = QFontMetrics(font).horizontalAdvance(manufacturer_edit->text()) + line_edit_chrome;
    // The limits are 160 and 300 - 130 - 2 = 168. A text of 150 pixels needs 158 and gets 160, one
    // of 155 gets 163, and one of 190 is held at 168.
    manufacturer_edit->setFixedWidth(qBound(value_width, name_width, section_room));

    website_label = row_label(content, "website_label", "Visit our website:", 1);
    // y = 45 is where row 1 starts (10 + 35), so the picture lines up with its label. The pixmap
    // shows only until the manager puts the link in its place.
    website_link_label = form::make<QLabel>(content, QStringLiteral("website_link_label"), QRect(value_x, 45, 50, 25));
    website_link_label->setPixmap(QPixmap(QStringLiteral(":/lock_in/icon/lock_in/11.png")));

    row_label(content, "instrument_model_label", "Instrument Model", 2);
    instrument_model_edit = value_edit(content, "instrument_model_edit", 2, "", false);
    row_label(content, "serial_number_label", "Serial Number", 3);
    serial_number_edit = value_edit(content, "serial_number_edit", 3, "", false);
    for (QLineEdit *edit : {instrument_model_edit, serial_number_edit})
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    row_label(content, "revision_label", "Revision", 4);
    // Twice the height of a normal row, so that a longer revision text can wrap; no row follows
    // it.
    revision_edit = form::make<QTextEdit>(content, QStringLiteral("revision_edit"), value_cell(4, 50));
    revision_edit->setEnabled(false);
}

void device_information_manager_form::build_communication(QWidget *content)
{
    communication_model_label = row_label(content, "communication_model_label", "Interface", 0);
    communication_model_combobox =
        form::make<QComboBox>(content, QStringLiteral("communication_model_combobox"), value_cell(0));
    communication_model_combobox->setCursor(Qt::PointingHandCursor);
    // The order of the entries is a rule: the manager and the builder work by index, and index 1
    // is the one that shows the network fields.
    communication_model_combobox->addItems({tr_text("USB2.0"), tr_text("ETHERNET")});

    // The widget starts one row down and its rows start 10 pixels inside it, so its first row lies
    // at y = 45, where row 1 of the section would be. Its height of 5 * 35 + 10 = 185 holds five
    // rows, the last ending at 175.
    network_widget = form::make<QWidget>(content, QStringLiteral("network_widget"),
                                         QRect(0, row_step, value_x + value_width + 10, 5 * row_step + 10));
    // Each entry carries the address of the member that receives its line edit, so one loop can
    // both create the rows and fill the members. A further row also needs more height in
    // network_widget.
    const struct {
        const char *label_name;
        const char *label_text;
        const char *edit_name;
        const char *edit_text;
        QLineEdit **edit;
    } rows[] = {
        {"mac_address_label", "MAC Address", "mac_address_edit", "3C:6A:78:8A:2C:45", &mac_address_edit},
        {"ip_address_label", "IP Address", "ip_address_edit", "192.168.1.1", &ip_address_edit},
        {"mask_address_label", "Mask Address", "mask_address_edit", "255.255.255.0", &mask_address_edit},
        {"gateway_address_label", "Gateway Address", "gateway_address_edit", "192.168.1.10", &gateway_address_edit},
        {"service_port_label", "Port", "service_port_edit", "10001", &service_port_edit},
    };
    int row = 0;
    for (const auto &r : rows) {
        row_label(network_widget, r.label_name, r.label_text, row);
        *r.edit = value_edit(network_widget, r.edit_name, row, r.edit_text, true);
        (*r.edit)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ++row;
    }
    // The loop enables every field, so this one is switched off afterwards.
    mac_address_edit->setEnabled(false);
}

void device_information_manager_form::build_save_load(section &s)
{
    save_load_widget = s.content;
    // The builder puts the preset panel in row 0 of this grid and the spacer in row 1. The grid
    // must exist before the manager first refreshes the panel, which it does in its constructor.
    gridLayout_3 = new QGridLayout(save_load_widget);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setContentsMargins(5, 0, 5, 5);
}
