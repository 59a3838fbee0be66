#pragma once

#include <QFont>
#include <QString>

// The look the AUX window's forms share: style-sheet rules and the forms'
// three fonts. Sizes come from the sheets; the fonts only set family and
// weight.
class aux_form_style
{
public:
    // Every widget 13 px in the forms' family; push buttons and line edits
    // (white, grey when disabled, blue-grey under the mouse).
    static QString base_rules();
    // Combo boxes with the down-arrow image, their pop-up's selection and
    // scroll bar.
    static QString combo_box_rules();
    // The level bars "<prefix>scale_widget_1" .. n and their markers
    // "<prefix>cursor_widget_1" .. n.
    static QString level_bar_rules(const QString &prefix, int rows);
    // "#<stem>1<suffix>, #<stem>2<suffix>, ..." for rows 1 .. rows.
    static QString numbered_selectors(const QString &stem, int rows, const QString &suffix = QString());

    static QFont bold_font();
    static QFont regular_font();
    // The family alone, weight left at its default.
    static QFont family_font();
};
