/*
 * Builds the widgets of an output panel from one figures record. setup_ui names and sizes the
 * panel, gives it a single style sheet, then stacks a heading row and the channel rows in a column
 * without spacing. Inside a row everything sits at fixed rectangles, so the layouts only place
 * whole rows. Object names are put together from prefix, role and row number, and both the style
 * sheet and the panel logic depend on them. Where widgets overlap, the one created later lies on
 * top.
 */
#include "tools/aux/output_panel_form.h"

#include "tools/aux/aux_form_style.h"
#include "toolkit/form_build_tools.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

using form = form_build_tools;
using style = aux_form_style;

constexpr QSize title_minimum(225, 25);
// The height also serves as the row's maximum, so a row stays 74 px high and only its width can
// stretch. The fixed rectangles in channel_row count on that height.
constexpr QSize row_minimum(231, 74);

// Steps of 2, 1 and 5 from 2 V to 1 nV. The array size comes from the header: one item too many
// fails to compile, while one too few leaves a null pointer that would show as a blank item.
const char *const sensitivity_items[output_panel_form::static_sensitivity_items] = {
    "2 V",      "1 V",      "500 mV",   "200 mV",   "100 mV",   "50 mV",    "20 mV",   "10 mV",
    "5 mV",     "2 mV",     "1 mV",     "500 \u03bcV", "200 \u03bcV", "100 \u03bcV", "50 \u03bcV", "20 \u03bcV",
    "10 \u03bcV", "5 \u03bcV",  "2 \u03bcV",  "1 \u03bcV",  "500 nV",   "200 nV",   "100 nV",  "50 nV",
    "20 nV",    "10 nV",    "5 nV",     "2 nV",     "1 nV",
};

// The form's name is the translation context, so each panel can have its own wording. Without a
// translation the text comes back unchanged.
QString text_of(const output_panel_figures &figures, const char *text)
{
    return QCoreApplication::translate(figures.form_name, text);
}

// Keeps the figures by reference, so a builder must not outlive the setup_ui call that creates it.
struct form_builder {
    QWidget *panel;
    const output_panel_figures &figures;

    QString name(const char *role, int row = 0) const
    {
        // Row 0 stands for "no number", which is why rows count from 1. With prefix "aux_out_",
        // the role "offset_label" gives "aux_out_offset_label", and "offset_edit_" with row 2
        // gives "aux_out_offset_edit_2".
        const QString stem = QString::fromLatin1(figures.prefix) + QString::fromLatin1(role);
        return row > 0 ? stem + QString::number(row) : stem;
    }

    QLabel *label(QWidget *parent, const QString &object_name, const QRect &geometry, const QFont &font,
                  const char *text, const QString &sheet = QString()) const
    {
        auto *l = form::make<QLabel>(parent, object_name, geometry);
        l->setFont(font);
        // A sheet set on the label itself wins over the panel's rules; with an empty one the label
        // is styled by the panel's sheet alone.
        if (!sheet.isEmpty())
            l->setStyleSheet(sheet);
        l->setText(QString::fromUtf8(text));
        return l;
    }

    QLineEdit *edit(QWidget *parent, const QString &object_name, const QRect &geometry, const char *text) const
    {
        auto *e = form::make<QLineEdit>(parent, object_name, geometry);
        e->setAlignment(Qt::AlignCenter);
        e->setText(QString::fromUtf8(text));
        return e;
    }

    QWidget *title_row() const;
    QWidget *channel_row(int row) const;
    void equation(QWidget *equation_widget, int row) const;
    QString sheet() const;
};

QWidget *form_builder::title_row() const
{
    // Has no parent yet; adding it to the column in setup_ui puts it under the page, which then
    // owns it. The name carries no prefix.
    auto *title = form::make<QWidget>(nullptr, QStringLiteral("title_widget"));
    title->setMinimumSize(title_minimum);
    title->setMaximumSize(QWIDGETSIZE_MAX, title_minimum.height());
    const QString heading_colour = QStringLiteral("color:rgb(70, 80, 98);");
    const Qt::Alignment left = Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter;

    // The headings are placed by eye of the row controls below: "Offset" starts at 294, while its
    // edit starts at 115 + 175 = 290 in the row. Moving a control in equation() means moving its
    // heading here as well.
    QLabel *expand =
        label(title, name("expand_label"), {450, 0, 143, 25}, style::bold_font(), "Expand", heading_colour);
    QLabel *source = label(title, name("src_sens_label"), {141, 0, 144, 25}, style::bold_font(), "Source/Sensitivity",
                           QStringLiteral("color:rgb(93, 98, 67);"));
    QLabel *offset = label(title, name("offset_label"), {294, 0, 150, 25}, style::bold_font(), "    Offset",
                           heading_colour);
    offset->setMinimumWidth(150);
    QLabel *output = label(title, name("output_label"), {545, 0, 144, 25}, style::bold_font(), "Output",
                           heading_colour);
    output->setAlignment(Qt::AlignCenter);
    for (QLabel *l : {expand, source, offset, output}) {
        l->setMaximumHeight(25);
        // Output keeps the centred alignment set above; the other three are left-aligned.
        if (l != output)
            l->setAlignment(left);
    }
    // The figures give this label's full object name, so no prefix is added.
    auto *heading = label(title, QString::fromLatin1(figures.heading_name), {10, 0, figures.heading_width, 25},
                          style::bold_font(), figures.heading_text, QStringLiteral("font-size:15px;font-weight:bold;"));
    heading->setMaximumSize(figures.heading_width, 25);
    heading->setAlignment(left);
    return title;
}

QWidget *form_builder::channel_row(int row) const
{
    auto *widget = form::make<QWidget>(nullptr, name("widget_", row));
    widget->setMinimumSize(row_minimum);
    widget->setMaximumSize(QWIDGETSIZE_MAX, row_minimum.height());

    QLabel *row_name = label(widget, name("label_", row), {20, 18, 80, 25}, style::bold_font(), "",
                             QStringLiteral("font:bold 13px \"Microsoft New Tai Lue\";"));
    row_name->setMinimumWidth(80);
    // The row number goes in after translation, so a translated text has to keep its "%1".
    row_name->setText(text_of(figures, figures.row_text).arg(row));

    auto *square = form::make<QPushButton>(widget, name("auto_pushbutton_", row), {716, 48, 15, 15});
    square->setCheckable(true);
    square->setCursor(Qt::PointingHandCursor);

    // The scale's end labels stand just below the bar, inside the row's 74 px.
    label(widget, name("minus_10v_label_", row), {532, 60, 75, 14}, style::family_font(), "-10V")
        ->setMinimumWidth(75);
    auto *bar = form::make<QWidget>(widget, name("scale_widget_", row), {543, 48, 155, 12});
    // The marker starts at mid-scale: the bar is 155 px wide and the marker 5 px, so (155 - 5) / 2
    // = 75 puts it halfway between the -10V and +10V ends.
    form::make<QWidget>(bar, name("cursor_widget_", row), {75, 0, 5, 12});
    // Rectangles in equation() are relative to this widget's corner at (115, 5). The sensitivity
    // list at (32, 29) there is at (147, 34) in the row.
    auto *equation_widget = form::make<QWidget>(widget, name("equa_widget_", row), {115, 5, 461, 61});
    equation(equation_widget, row);
    label(widget, name("pos_10v_label_", row), {680, 60, 44, 14}, style::family_font(), "+10V");
    edit(widget, name("output_edit_", row), {580, 16, 81, 25}, "1");

    // Over the top of the equation, above its fraction bar: created after
    // the equation widget so that it takes the clicks there.
    auto *source = form::make<QComboBox>(widget, name("source_combobox_", row), {138, 0, 118, 25});
    source->setCursor(Qt::PointingHandCursor);
    source->setFont(style::regular_font());

    QLabel *equals = label(widget, name("equation_sign_label_", row), {95, 15, 16, 29}, style::bold_font(), "=",
                           QStringLiteral("font-size:19px;font-weight:bold;"));
    equals->setMaximumWidth(110);
    return widget;
}

void form_builder::equation(QWidget *equation_widget, int row) const
{
    const QString glyph_19 = QStringLiteral("font-size:19px;font-weight:bold;");
    const QString parenthesis = QStringLiteral("font-size:25px;");

    // The fraction bar stands clear of the sensitivity list below it.
    label(equation_widget, name("semicolon_label_", row), {23, 14, 120, 16}, style::bold_font(),
          "\u2014\u2014\u2014\u2014\u2014", QStringLiteral("font-size:20px;font-weight:bold;"))
        ->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    label(equation_widget, name("plus_sign_label_", row), {141, 9, 16, 29}, style::bold_font(),
          "+            ", glyph_19)
        ->setMaximumWidth(110);
    label(equation_widget, name("left_parenthesis_label_", row), {5, 11, 10, 27}, style::regular_font(), "(",
          parenthesis)
        ->setMaximumWidth(10);
    label(equation_widget, name("right_parenthesis_label_", row), {265, 11, 10, 27}, style::regular_font(), ")",
          parenthesis)
        ->setMaximumWidth(10);

    auto *sensitivity = form::make<QComboBox>(equation_widget, name("sensitivity_combobox_", row), {32, 29, 81, 25});
    sensitivity->setCursor(Qt::PointingHandCursor);
    sensitivity->setFont(style::regular_font());
    // Items go in by list position, so index 0 is 2 V and index 28 is 1 nV.
    for (const char *item : sensitivity_items)
        sensitivity->addItem(QString::fromUtf8(item));
    sensitivity->setCurrentIndex(0);

    label(equation_widget, name("times_sign_label_", row), {286, 10, 16, 29}, style::bold_font(), "\u00d7", glyph_19);
    label(equation_widget, name("10v_expand_label_", row), {410, 10, 40, 29}, style::regular_font(), "10V",
          QStringLiteral("font-size:13px;"))
        ->setMaximumWidth(40);
    label(equation_widget, name("times_sign_expand_label_", row), {400, 10, 16, 29}, style::regular_font(), "\u00d7",
          QStringLiteral("font-size:15px;"))
        ->setMaximumWidth(16);
    // The edits fill the gaps between the signs: offset ends at 175 + 81 = 256, before the
    // parenthesis at 265, and expand at 315 + 81 = 396, before the times sign at 400. Both are
    // created after those signs, so a wider edit would cover them.
    edit(equation_widget, name("offset_edit_", row), {175, 12, 81, 25}, "+0.00 %");
    edit(equation_widget, name("expand_edit_", row), {315, 11, 81, 25}, "0.000");
    // Created after the sensitivity list and one pixel lower, so it covers it.
    edit(equation_widget, name("xita_edit_", row), {32, 30, 81, 25}, "180.0\u00b0")->setEnabled(false);
}

QString form_builder::sheet() const
{
    const QString prefix = QString::fromLatin1(figures.prefix);
    // The last rule is built from a selector list followed by its brace block, so nothing may come
    // between the two. It keeps the drop-down lists of the source boxes at least 120 px wide,
    // slightly more than the 118 px boxes.
    return style::base_rules() + style::combo_box_rules() + style::level_bar_rules(prefix, figures.rows) +
           style::numbered_selectors(prefix + QStringLiteral("source_combobox_"), figures.rows,
                                     QStringLiteral(" QAbstractItemView")) +
           QStringLiteral("{min-width:120px;}\n");
}

} // namespace

void output_panel_form::setup_ui(QWidget *panel, const output_panel_figures &figures)
{
    const form_builder build{panel, figures};
    panel->setObjectName(QString::fromLatin1(figures.form_name));
    panel->resize(figures.size);
    // Set before any child exists; widgets created under the panel later still take their style
    // from it.
    panel->setStyleSheet(build.sheet());

    auto *page = form::make<QWidget>(panel, build.name("page"));
    QGridLayout *outer = form::bare_grid(panel, QStringLiteral("gridLayout_2"));
    outer->addWidget(page, 0, 0, 1, 1);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, figures.column_top_margin, 0, 0);
    QGridLayout *inner = form::bare_grid(page, QStringLiteral("gridLayout"));
    inner->addLayout(column, 0, 0, 1, 1);

    column->addWidget(build.title_row());
    // Rows run from 1 to figures.rows inclusive, matching the numbers in the object names and in
    // the style selectors.
    for (int row = 1; row <= figures.rows; ++row)
        column->addWidget(build.channel_row(row));
    // Row heights are capped, so spare height would otherwise spread out between the rows. The
    // expanding spacer takes it instead and keeps the rows together at the top.
    if (figures.spacer_below_rows)
        column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    panel->setWindowTitle(QStringLiteral("Form"));
}
