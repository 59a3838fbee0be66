/*
 * Supplies style-sheet text and fonts to the AUX forms. A form joins the rule strings it needs
 * into one sheet, and the level-bar rules find their widgets by object name, so the names a form
 * gives its bars and markers must follow the numbering used here. Nothing is stored between calls.
 */
#include "tools/aux/aux_form_style.h"

#include <QStringList>

namespace {

const char form_family[] = "Microsoft New Tai Lue";

} // namespace

// The disabled rule for line edits stands after the hover rule. Both have the same specificity, so
// the later one wins and a disabled field stays grey under the mouse.
QString aux_form_style::base_rules()
{
    return QStringLiteral(
        "QWidget{font-size:13px;font-family:\"Microsoft New Tai Lue\";}\n"
        "QPushButton{background-color:rgb(244, 244, 244);border:1px solid rgb(225, 225, 225);"
        "color:rgb(70, 80, 98);border-radius:5px;}\n"
        "QPushButton:hover{background-color:rgb(81, 132, 99);}\n"
        "QLineEdit{background-color:rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);"
        "color:rgb(70, 80, 98);border-radius:5px;}\n"
        "QLineEdit:hover{background-color:rgb(207, 214, 239);}\n"
        "QLineEdit:disabled{background-color:rgb(217, 217, 217);}\n");
}

QString aux_form_style::combo_box_rules()
{
    return QStringLiteral(
        "QComboBox{background-color:rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);"
        "color:rgb(70, 80, 98);border-radius:5px;}\n"
        "QComboBox::drop-down{margin-right:2px;border:none;}\n"
        "QComboBox::down-arrow{width:12px;height:10px;left:4px;border-image:url(:/tab/icon/tab/Down.png);}\n"
        "QComboBox:hover{border-color:rgb(180, 180, 180);}\n"
        "QComboBox QAbstractItemView::item:selected{color:#FFFFFF;background-color:lightgreen;}\n"
        "QComboBox QAbstractScrollArea QScrollBar:vertical{width:10px;background-color:#d0d2d4;}\n"
        "QComboBox QAbstractScrollArea QScrollBar::handle:vertical{border-radius:5px;"
        "background-color:rgb(160, 160, 160);}\n"
        "QComboBox QAbstractScrollArea QScrollBar::handle:vertical:hover{background-color:rgb(90, 91, 93);}\n");
}

// For the stem "aux_in_scale_widget_" and 2 rows the result is "#aux_in_scale_widget_1,
// #aux_in_scale_widget_2"; 0 rows give an empty string. The stem must not contain a place marker
// such as %2, because the chained arg calls would fill it in.
QString aux_form_style::numbered_selectors(const QString &stem, int rows, const QString &suffix)
{
    QStringList selectors;
    for (int n = 1; n <= rows; ++n)
        selectors.append(QStringLiteral("#%1%2%3").arg(stem).arg(n).arg(suffix));
    return selectors.join(QStringLiteral(", "));
}

// rows must be at least 1, since otherwise the two rule blocks would have no selector in front of
// them.
QString aux_form_style::level_bar_rules(const QString &prefix, int rows)
{
    return numbered_selectors(prefix + QStringLiteral("scale_widget_"), rows) +
           QStringLiteral("{border:1px solid rgb(227, 227, 227);}\n") +
           numbered_selectors(prefix + QStringLiteral("cursor_widget_"), rows) +
           QStringLiteral("{background-color:rgb(81, 132, 99);}\n");
}

QFont aux_form_style::bold_font()
{
    QFont font(QString::fromLatin1(form_family));
    font.setBold(true);
    return font;
}

QFont aux_form_style::regular_font()
{
    // The weight is set explicitly, so a label with this font stays regular inside a bold parent,
    // whereas family_font lets the weight be inherited.
    QFont font(QString::fromLatin1(form_family));
    font.setBold(false);
    return font;
}

QFont aux_form_style::family_font()
{
    QFont font;
    font.setFamily(QString::fromLatin1(form_family));
    return font;
}
