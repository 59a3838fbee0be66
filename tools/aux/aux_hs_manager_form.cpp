/*
 * Lays out the AUX window as nested containers: the window's grid holds a scroll area, whose
 * contents hold a row with the input column, the output column and a spacer. The panels themselves
 * are added later, into aux_input_widget and gridLayout_2. They take their look from the one style
 * sheet set on the window, since a sheet also applies to descendants added afterwards.
 */
#include "tools/aux/aux_hs_manager_form.h"

#include "tools/aux/aux_form_style.h"
#include "toolkit/form_build_tools.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSpacerItem>

namespace {

using form = form_build_tools;

// The columns need 250 + 10 + 800 = 1060 px, which fits the scroll area's minimum width of 1200.
// The window may shrink to 335 px in height while the contents keep at least 555, so below that
// the contents scroll vertically.
constexpr QSize window_size(1345, 624);
constexpr int window_minimum_height = 335;
constexpr int scroll_area_minimum_width = 1200;
constexpr int contents_minimum_height = 555;
constexpr int input_column_width = 250;
constexpr int input_column_minimum_height = 318;
constexpr int output_column_minimum_width = 800;

// The id selectors outrank the plain type rules of base_rules, and they match only while setup_ui
// keeps these object names.
QString window_sheet()
{
    return aux_form_style::base_rules() + aux_form_style::combo_box_rules() +
           QStringLiteral("QWidget#aux_hs_manager, QWidget#scroll_area, QWidget#scrollAreaWidgetContents"
                          "{border:none;background-color:rgb(255, 255, 255);}\n"
                          "QWidget#aux_input_widget, #aux_output_widget{background-color:rgb(245, 245, 245);"
                          "border:2px solid rgb(0, 0, 0);border-radius:8px;}\n");
}

} // namespace

void aux_hs_manager_form::setup_ui(QWidget *window)
{
    window->setObjectName(QStringLiteral("aux_hs_manager"));
    window->setEnabled(true);
    window->resize(window_size);
    window->setMinimumSize(0, window_minimum_height);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A QWidget subclass draws its style-sheet background only when asked to.
    window->setAttribute(Qt::WA_StyledBackground);
    window->setStyleSheet(window_sheet());

    auto *grid = new QGridLayout(window);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(10, 0, 0, 0);
    scroll_area = form::make<QScrollArea>(window, QStringLiteral("scroll_area"));
    scroll_area->setMinimumWidth(scroll_area_minimum_width);
    // The contents follow the size of the viewport but never go below their own minimum; without
    // this they would keep a fixed size.
    scroll_area->setWidgetResizable(true);
    grid->addWidget(scroll_area, 0, 0, 1, 1);

    // Created without a parent, since setWidget below hands it to the scroll area. The start width
    // of 1335 is the window's 1345 less the grid's left margin of 10.
    scrollAreaWidgetContents = form::make<QWidget>(nullptr, QStringLiteral("scrollAreaWidgetContents"),
                                                   QRect(QPoint(0, 0), QSize(1335, 624)));
    scrollAreaWidgetContents->setMinimumHeight(contents_minimum_height);
    QGridLayout *contents_grid = form::bare_grid(scrollAreaWidgetContents, QStringLiteral("gridLayout_5"));
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(10);
    row->setContentsMargins(0, 10, 0, 10);
    contents_grid->addLayout(row, 0, 0, 1, 1);

    aux_input_widget = form::make<QWidget>(scrollAreaWidgetContents, QStringLiteral("aux_input_widget"));
    aux_input_widget->setMinimumSize(input_column_width, input_column_minimum_height);
    // Equal minimum and maximum widths fix the column at 250 px. As it has no layout, a panel put
    // into it keeps its own position and size, so the column must stay large enough for the input
    // panel's 235 x 295.
    aux_input_widget->setMaximumSize(input_column_width, QWIDGETSIZE_MAX);
    aux_input_widget->setLayoutDirection(Qt::LeftToRight);
    aux_input_widget->setAutoFillBackground(false);
    row->addWidget(aux_input_widget);

    aux_output_widget = form::make<QWidget>(scrollAreaWidgetContents, QStringLiteral("aux_output_widget"));
    aux_output_widget->setMinimumWidth(output_column_minimum_width);
    aux_output_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Kept as a member because the builder places the AUX panel in row 0, the CH panel in row 1
    // and a spacer in row 2.
    gridLayout_2 = new QGridLayout(aux_output_widget);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setHorizontalSpacing(0);
    gridLayout_2->setVerticalSpacing(5);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    row->addWidget(aux_output_widget);

    // Takes up spare width on the right and can shrink to nothing when the window is narrow.
    row->addItem(new QSpacerItem(290, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Done after the contents have their layout, because QScrollArea does not show a widget whose
    // layout is added later.
    scroll_area->setWidget(scrollAreaWidgetContents);

    window->setWindowTitle(QStringLiteral("Form"));
}
