/*
 * Builds the AUX input panel from fixed-size rows stacked in a column. Widgets inside a row have
 * fixed coordinates, while the column places the rows themselves. The object names made by
 * numbered link this form to its style rules and to the panel code that looks the widgets up, so a
 * renamed widget would lose its look or stop updating.
 */
#include "tools/aux/aux_input_form.h"

#include "tools/aux/aux_form_style.h"
#include "toolkit/form_build_tools.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

using form = form_build_tools;
using style = aux_form_style;

// The height is exactly what the column needs: a top margin of 10, the title's 25 and four rows of
// 5 + 60 add up to 295. A change to the row height, the spacing or the row count has to be carried
// over here.
constexpr QSize panel_size(235, 295);
constexpr QSize title_size(225, 25);
constexpr QSize row_size(231, 60);

QString text_of(const char *text)
{
    return QCoreApplication::translate("aux_input", text);
}

QString numbered(const char *stem, int row)
{
    return QString::fromLatin1(stem) + QString::number(row);
}

// Places a small scale label under a bar. Its text is shown as given, without translation, and the
// label is returned so the caller can widen it.
QLabel *mark(QWidget *row_widget, const QString &name, const QRect &geometry, const char *text)
{
    auto *label = form::make<QLabel>(row_widget, name, geometry);
    label->setFont(style::family_font());
    label->setText(QString::fromLatin1(text));
    return label;
}

QWidget *title_row()
{
    // Created without a parent; adding it to the column makes it a child of the page, and the rows
    // get their parent the same way.
    auto *title = form::make<QWidget>(nullptr, QStringLiteral("title_widget"));
    title->setFixedSize(title_size);
    auto *heading = form::make<QLabel>(title, QStringLiteral("aux_input_label"), {10, 0, 90, 25});
    heading->setMaximumSize(90, 25);
    heading->setFont(style::bold_font());
    heading->setStyleSheet(QStringLiteral("font-size:15px;font-weight:bold;"));
    heading->setFrameShadow(QFrame::Plain);
    heading->setText(text_of("Aux Input"));
    return title;
}

QWidget *input_row(int row)
{
    auto *widget = form::make<QWidget>(nullptr, numbered("aux_in_widget_", row));
    widget->setFixedSize(row_size);

    auto *square = form::make<QPushButton>(widget, numbered("aux_in_auto_pushbutton_", row), {216, 30, 15, 15});
    square->setCheckable(true);
    square->setChecked(false);
    // Auto-exclusive buttons are grouped by parent. Each square is the sole button in its row
    // widget, so checking one does not release those in other rows.
    square->setAutoExclusive(true);
    square->setCursor(Qt::PointingHandCursor);
    square->setStyleSheet(QString());

    mark(widget, numbered("aux_in_0v_label_", row), {118, 45, 60, 14}, "0")->setMinimumWidth(60);
    mark(widget, numbered("aux_in_minus_10v_label_", row), {32, 45, 75, 14}, "-10V")->setMinimumWidth(75);

    auto *name = form::make<QLabel>(widget, numbered("aux_in_label_", row), {20, 0, 121, 25});
    name->setMinimumSize(80, 25);
    name->setFont(style::bold_font());
    name->setStyleSheet(QStringLiteral("font:bold 13px \"Microsoft New Tai Lue\";"));
    name->setText(text_of("Aux In %1").arg(row));

    mark(widget, numbered("aux_in_pos_10v_label_", row), {180, 45, 44, 14}, "+10V");

    auto *value = form::make<QLineEdit>(widget, numbered("aux_in_edit_", row), {150, 0, 81, 25});
    // Disabling the field makes it read-only and also selects the grey disabled rule of the style
    // sheet.
    value->setEnabled(false);
    value->setAlignment(Qt::AlignCenter);
    // Sample text, which the panel overwrites with 0 V for the inputs in use.
    value->setText(QStringLiteral("+1.000V"));

    auto *bar = form::make<QWidget>(widget, numbered("aux_in_scale_widget_", row), {43, 30, 155, 12});
    // The marker is a child of the bar, so its x counts from the bar's left edge. With a 155 px
    // bar and a 5 px marker, x runs from 0 to 150, and it starts at the right end.
    auto *marker = form::make<QWidget>(bar, numbered("aux_in_cursor_widget_", row), {150, 0, 5, 12});
    marker->setLayoutDirection(Qt::LeftToRight);
    return widget;
}

} // namespace

void aux_input_form::setup_ui(QWidget *panel)
{
    // A name the owner has already given is kept.
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("aux_input"));
    panel->resize(panel_size);
    // The prefix must match the start of the bar and marker names, such as
    // "aux_in_scale_widget_1"; otherwise the bars would be drawn without border and marker colour.
    panel->setStyleSheet(style::base_rules() + style::level_bar_rules(QStringLiteral("aux_in_"), rows));

    auto *page = form::make<QWidget>(panel, QStringLiteral("aux_in_page"));
    QGridLayout *outer = form::bare_grid(panel, QStringLiteral("gridLayout_2"));
    outer->addWidget(page, 0, 0, 1, 1);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(5);
    column->setContentsMargins(0, 10, 0, 0);
    QGridLayout *inner = form::bare_grid(page, QStringLiteral("gridLayout"));
    // The column joins the page before it is filled, so widgets added to it become children of the
    // page at once.
    inner->addLayout(column, 0, 0, 1, 1);

    column->addWidget(title_row());
    for (int row = 1; row <= rows; ++row)
        column->addWidget(input_row(row));
    // Takes the spare height below, so the rows stay together at the top when some of them are
    // hidden.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    panel->setWindowTitle(QStringLiteral("Form"));
}
