/*
 * Creates the widget tree of the modulation window and leaves the pointers in the form's public
 * members for the window to use. setup_ui drives the build: scroll area and contents first, then
 * the channel column, the generation section and the modulation section in grid columns 0, 1 and
 * 2, and last the panel containers. The containers are children of each section's status area, so
 * both sections must be built before them. The containers stay empty here; each gets a grid ready
 * to take a panel.
 */
#include "tools/modulation/modem_manager_form.h"

#include "toolkit/form_build_tools.h"
#include "toolkit/quick_widget_tools.h"
#include "toolkit/toolkit_resources.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QQuickWidget>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// Leaves room for a section, which needs 50 + 591 = 641.
constexpr int contents_min_height = 670;
constexpr int status_top = 50;
// Fits the two rows of containers and the gap between them: 200 + 20 + 370 = 590.
constexpr int status_height = 591;
constexpr int name_strip_height = 491;
constexpr int row_gap = 20;
constexpr int column_gap = 10;

QString tr_text(const char *text)
{
    // The fixed context is the one translations are looked up under; a different string here would
    // leave the texts untranslated.
    return QCoreApplication::translate("modem_manager", text);
}

using form = form_build_tools;

// A container that receives one panel in its grid.
QWidget *container(QWidget *parent, const char *name, const QSize &minimum)
{
    QWidget *widget = form::make<QWidget>(parent, QString::fromLatin1(name));
    widget->setMinimumSize(minimum);
    // modem_manager::build_panels passes widget->layout() to the model, which would be null
    // without this grid.
    form::bare_grid(widget);
    return widget;
}

// The row has no parent yet; the caller's addLayout takes it over. The closing stretch takes up
// spare width, so both widgets stay at the left.
QHBoxLayout *row_of(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(column_gap);
    row->addWidget(left, 0, Qt::AlignTop);
    row->addWidget(right, 0, Qt::AlignTop);
    row->addStretch(1);
    return row;
}

} // namespace

void modem_manager_form::setup_ui(QWidget *window)
{
    // Comes before build_section, which loads its button icon from a resource path.
    init_toolkit_resources();
    window->setObjectName(QStringLiteral("modem_manager"));
    window->setWindowTitle(tr_text("Form"));
    window->resize(1231, 650);
    scroll_area = form::make<QScrollArea>(window, QStringLiteral("scroll_area"));
    // The contents follow the size of the viewport but do not shrink below their minimum; past
    // that point the area scrolls.
    scroll_area->setWidgetResizable(true);
    form::bare_grid(window)->addWidget(scroll_area, 0, 0);
    // Made without a parent, because setWidget at the end hands it to the scroll area.
    scrollAreaWidgetContents = form::make<QWidget>(nullptr, QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setMinimumHeight(contents_min_height);
    auto *grid = form::bare_grid(scrollAreaWidgetContents);

    build_channel_column(scrollAreaWidgetContents);
    grid->addWidget(channel_widget, 0, 0);

    generation_page_widget = form::make<QWidget>(scrollAreaWidgetContents, QStringLiteral("generation_page_widget"));
    // The minimum is the unfolded width, so the layout cannot squeeze an open section.
    generation_page_widget->setMinimumWidth(sections[generation].expanded_width);
    build_section(sections[generation], generation_page_widget, "generation_widget");
    grid->addWidget(generation_page_widget, 0, 1);

    modem_layout_widget = form::make<QWidget>(scrollAreaWidgetContents, QStringLiteral("modem_layout_widget"));
    auto *modem_grid = form::bare_grid(modem_layout_widget);
    modulator_page_widget = form::make<QWidget>(modem_layout_widget, QStringLiteral("modulator_page_widget"));
    modulator_page_widget->setMinimumWidth(sections[modulator].expanded_width);
    build_section(sections[modulator], modulator_page_widget, "modem_widget");
    modem_grid->addWidget(modulator_page_widget, 0, 0);
    // Takes the spare width to the right of the modulation section.
    modem_grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    grid->addWidget(modem_layout_widget, 0, 2);

    build_modulation_containers();
    build_generation_containers();
    // Done last, since Qt expects the contents to have their layout before they are set.
    scroll_area->setWidget(scrollAreaWidgetContents);
}

void modem_manager_form::build_channel_column(QWidget *parent)
{
    channel_widget = form::make<QWidget>(parent, QStringLiteral("channel_widget"));
    // Left margin 2 plus button width 50 makes 52, which fits.
    channel_widget->setFixedWidth(55);
    auto *column = new QGridLayout(channel_widget);
    column->setVerticalSpacing(5);
    column->setContentsMargins(2, 5, 0, 0);
    const char *const names[] = {"ch_1_button", "ch_2_button"};
    // Addresses of the member pointers, so the loop can fill both members.
    QPushButton **buttons[] = {&ch_1_button, &ch_2_button};
    for (int i = 0; i < 2; ++i) {
        auto *button = form::make<QPushButton>(channel_widget, QString::fromLatin1(names[i]));
        button->setText(tr_text("CH-%1").arg(i + 1));
        button->setFixedSize(50, 25);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        column->addWidget(button, i, 0);
        *buttons[i] = button;
    }
    // Row 2 is the first row after the two buttons; the spacer there pushes them to the top.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    ch_1_button->setChecked(true);
}

// Title, zoom button, status area and name strip at fixed places; the status
// area covers the strip, which shows only while the section is folded.
void modem_manager_form::build_section(section &s, QWidget *page, const char *widget_name)
{
    const QString prefix = QString::fromLatin1(s.prefix);
    s.page = page;
    s.widget = form::make<QWidget>(page, QString::fromLatin1(widget_name));
    // The children sit at fixed rectangles without a layout, so the widget gets no height from
    // them and needs this minimum.
    s.widget->setMinimumHeight(status_top + status_height);
    form::bare_grid(page)->addWidget(s.widget, 0, 0);

    s.title = form::make<QLabel>(s.widget, prefix + QStringLiteral("_titile_label"), QRect(5, 3, 200, 25));
    s.title->setText(tr_text(s.title_text));

    s.zoom_button =
        form::make<QToolButton>(s.widget, prefix + QStringLiteral("_zoom_page_button"), QRect(5, 30, 20, 20));
    s.zoom_button->setCursor(Qt::PointingHandCursor);
    s.zoom_button->setIcon(QIcon(QStringLiteral(":/lock_in/icon/lock_in/2.png")));
    s.zoom_button->setIconSize(QSize(16, 14));

    // Created before the status area, because Qt stacks later siblings on top.
    s.name_strip = form::make<QWidget>(s.widget, prefix + QStringLiteral("_name_page_widget"),
                                       QRect(5, status_top, 20, name_strip_height));
    s.caption = quick_widget_tools::create_view(prefix + QStringLiteral("_titile_zoom_quickwidget"),
                                                quick_widget_tools::caption_url, s.name_strip);
    form::bare_grid(s.name_strip)->addWidget(s.caption, 0, 0);
    s.name_strip->hide();

    // The width comes from the section table: 1280 for the modulator and 545 for the generation
    // section.
    s.status = form::make<QWidget>(s.widget, prefix + QStringLiteral("_status_page_widget"),
                                   QRect(0, status_top, s.status_width, status_height));
}

void modem_manager_form::build_modulation_containers()
{
    QWidget *status = sections[modulator].status;
    mod_list_widget = container(status, "mod_list_widget", {280, 200});
    // Equal to the minimum height, which fixes the height at 200 while the width may still grow.
    mod_list_widget->setMaximumHeight(200);
    demod_list_widget = container(status, "demod_list_widget", {790, 200});
    demod_list_widget->setMaximumHeight(200);
    mod_process_widget = container(status, "mod_process_widget", {520, 370});
    mod_demod_result_widget = container(status, "mod_demod_result_widget", {200, 370});

    auto *rows = new QVBoxLayout(status);
    rows->setContentsMargins(column_gap, 0, 0, 0);
    rows->setSpacing(row_gap);
    // The wider of the two rows: margin 10 + 280 + gap 10 + 790 = 1090, within the status width of
    // 1280.
    rows->addLayout(row_of(mod_list_widget, demod_list_widget));
    rows->addLayout(row_of(mod_process_widget, mod_demod_result_widget));
    rows->addStretch(1);
}

void modem_manager_form::build_generation_containers()
{
    QWidget *status = sections[generation].status;
    generation_list_widget = container(status, "generation_list_widget", {440, 200});
    generation_list_widget->setFixedSize(440, 200);
    generation_process_widget = container(status, "generation_process_widget", {540, 370});

    auto *rows = new QVBoxLayout(status);
    // No left margin here: the process container needs 540 of the 545 available, so a margin of 10
    // would not fit.
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(row_gap);
    rows->addWidget(generation_list_widget, 0, Qt::AlignLeft);
    rows->addWidget(generation_process_widget, 0, Qt::AlignLeft);
    rows->addStretch(1);
}
