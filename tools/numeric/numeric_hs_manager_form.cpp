/*
 * Builds the window from nested layouts: an outer grid holds one row, with the scrolling tile area
 * first and the fixed-width selection panel after it. Call setup_ui once on a new window, before
 * any member pointer is used, since they are all null until then.
 */
#include "tools/numeric/numeric_hs_manager_form.h"

#include "toolkit/form_build_tools.h"
#include "toolkit/tree_list_view_tools.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

constexpr int selection_width = 250;
// Qt's largest widget dimension, 2^24 - 1, so a maximum of this size sets no limit.
constexpr int unlimited = 16777215;
const char *const form_family = "Microsoft New Tai Lue";

using form = form_build_tools;

} // namespace

void numeric_hs_manager_form::setup_ui(QWidget *window)
{
    // A name the caller has already set is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("numeric_hs_manager"));
    window->resize(1345, 335);
    window->setWindowTitle(QStringLiteral("Form"));
    gridLayout = form::bare_grid(window, QStringLiteral("gridLayout"));
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(1);

    scroll_area = form::make<QScrollArea>(window, "scroll_area");
    // The tile area grows with the viewport but stops shrinking at its minimum size; in a narrower
    // viewport it scrolls instead.
    scroll_area->setWidgetResizable(true);
    // Made without a parent because setWidget below makes the scroll area its owner.
    monitor_widget = form::make<QWidget>(nullptr, "monitor_widget");
    monitor_widget->setGeometry(0, 0, tile_area_min_width, 333);
    monitor_widget->setMinimumSize(tile_area_min_width, 333);
    monitor_widget->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    gridLayout_8 = form::bare_grid(monitor_widget, QStringLiteral("gridLayout_8"));
    auxiliary_button = form::make<QPushButton>(monitor_widget, "auxiliary_button");
    auxiliary_button->setMinimumSize(selection_width, 10);
    auxiliary_button->setMaximumSize(selection_width, 10);
    auxiliary_button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auxiliary_button->setFont(QFont(QString::fromLatin1(form_family)));
    auxiliary_button->setFocusPolicy(Qt::NoFocus);
    gridLayout_8->addWidget(auxiliary_button, 0, 0);
    // Comes after the tile area has its layout, as QScrollArea expects of the widget it is given.
    scroll_area->setWidget(monitor_widget);
    horizontalLayout->addWidget(scroll_area);

    monitor_display_class_widget = form::make<QWidget>(window, "monitor_display_class_widget");
    monitor_display_class_widget->setMinimumWidth(selection_width);
    // Minimum and maximum width are both 250, so any width the window gains goes to the tile area.
    monitor_display_class_widget->setMaximumSize(selection_width, unlimited);
    gridLayout_9 = form::bare_grid(monitor_display_class_widget, QStringLiteral("gridLayout_9"));
    monitor_display_class_treeview =
        form::make<tree_list_view_tools>(monitor_display_class_widget, "monitor_display_class_treeview");
    monitor_display_class_treeview->setMinimumWidth(selection_width);
    monitor_display_class_treeview->setMaximumSize(selection_width, unlimited);
    monitor_display_class_treeview->setFont(QFont(QString::fromLatin1(form_family)));
    gridLayout_9->addWidget(monitor_display_class_treeview, 1, 0);
    measure_selection_label = form::make<QLabel>(monitor_display_class_widget, "measure_selection_label");
    QFont bold(QString::fromLatin1(form_family));
    bold.setWeight(QFont::Bold);
    measure_selection_label->setFont(bold);
    measure_selection_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    measure_selection_label->setText(QStringLiteral("Measure Selection:"));
    // Row 0 puts the label above the tree in row 1, although the tree was added first.
    gridLayout_9->addWidget(measure_selection_label, 0, 0);
    horizontalLayout->addWidget(monitor_display_class_widget);

    // The row layout was created without a parent; the outer grid takes ownership of it here.
    gridLayout->addLayout(horizontalLayout, 0, 0);
}
