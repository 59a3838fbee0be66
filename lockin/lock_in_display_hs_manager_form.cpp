/*
 * Builds the lock-in window's widget tree: a strip of view buttons on the left and, beside it, a
 * scroll area around a tab widget with six pages. setup_ui makes the strip and the tab widget
 * first, then runs the page builders, which append their tabs, so the order of those calls fixes
 * the page indices. The pages hold named containers, reached through the form's public pointers,
 * into which panels can be put later. The all view arranges its sections in a grid; the other
 * pages place their containers at fixed coordinates.
 */
#include "lockin/lock_in_display_hs_manager_form.h"

#include "toolkit/form_build_tools.h"
#include "toolkit/quick_widget_tools.h"
#include "toolkit/toolkit_resources.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QQuickWidget>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using form = form_build_tools;

// The picture of one demodulator's chain, and the minimum height of the
// views, which the window scrolls to when it is lower.
constexpr QSize block_picture_size(1411, 491);
// The lowest fixed edge among the pages is that of the sine frame, 17 + 500 = 517, which lies
// within this height.
constexpr int contents_min_height = 555;
constexpr int section_status_top = 50;
constexpr int section_strip_height = 391;
constexpr int title_x = 5;

QString tr_text(const char *text)
{
    return QCoreApplication::translate("lock_in_display_hs_manager", text);
}

// Views 1 to 8 take their number into the name, so view 3 gives lock_in_channel_3_option_button.
// The other names must stay free of digits, because show_channel_buttons in
// lock_in_display_ui_manager shows or hides buttons by a digit found in the object name.
QString view_button_name(int view)
{
    switch (view) {
    case 0:
        return QStringLiteral("lock_in_channel_all_option_button");
    case 9:
        return QStringLiteral("lock_in_channel_osc_option_button");
    case 10:
        return QStringLiteral("lock_in_channel_signal_in_option_button");
    case 11:
        return QStringLiteral("lock_in_channel_ref_in_option_button");
    case 12:
        return QStringLiteral("lock_in_channel_signal_out_option_button");
    default:
        return QStringLiteral("lock_in_channel_%1_option_button").arg(view);
    }
}

QString view_button_text(int view)
{
    switch (view) {
    case 0:
        return tr_text("All");
    case 9:
        return tr_text("OSC");
    case 10:
        return tr_text("Signal \n In ");
    case 11:
        return tr_text("Ref\nIn");
    case 12:
        return tr_text("Signal\nOut");
    default:
        return tr_text("DEM%1").arg(view);
    }
}

QQuickWidget *line_view(QWidget *page, const char *name, const QRect &geometry)
{
    QQuickWidget *view = quick_widget_tools::create_view(QString::fromLatin1(name), quick_widget_tools::line_url, page);
    view->setGeometry(geometry);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setFont(QFont(QStringLiteral("Microsoft New Tai Lue")));
    return view;
}

} // namespace

// Fills the form's pointers, so they are null until this has run. The tab widget has to exist
// before the page builders, since each ends in addTab on it, and connectSlotsByName comes last
// because it matches slots against the children that exist by then.
void lock_in_display_hs_manager_form::setup_ui(QWidget *window)
{
    init_toolkit_resources();
    window->setObjectName(QStringLiteral("lock_in_display_hs_manager"));
    window->resize(1345, 500);
    auto *grid = form::bare_grid(window);
    build_view_strip(window);
    grid->addWidget(lock_in_channel_widget, 0, 0);

    scroll_area = form::make<QScrollArea>(window, QStringLiteral("scroll_area"));
    scroll_area->setWidgetResizable(true);
    scrollAreaWidgetContents = form::make<QWidget>(nullptr, QStringLiteral("scrollAreaWidgetContents"));
    tab_widget = form::make<QTabWidget>(scrollAreaWidgetContents, QStringLiteral("tab_widget"));
    tab_widget->setTabPosition(QTabWidget::West);
    // A floor under the views' own minimum, not a set minimum size: the scroll
    // area keeps a set one and would not follow a view that grows past it.
    QGridLayout *contents = form::bare_grid(scrollAreaWidgetContents);
    contents->addWidget(tab_widget, 0, 0);
    contents->setRowMinimumHeight(0, contents_min_height);
    // The contents widget was made without a parent; the scroll area takes ownership here, after
    // the layout is in place as setWidget expects.
    scroll_area->setWidget(scrollAreaWidgetContents);
    grid->addWidget(scroll_area, 0, 1);

    build_channel_view();
    build_view_pages();
    build_all_view();
    // The view buttons choose the pages; the tab bar takes no room.
    tab_widget->tabBar()->hide();
    // Page 5 is the all view: the channel view took index 0, build_view_pages 1 to 4, and
    // build_all_view came last. A page added before it would shift this number.
    tab_widget->setCurrentIndex(5);
    QMetaObject::connectSlotsByName(window);
}

// Each button sits at its view number both in the grid and in view_buttons, so a view number from
// 0 to 12 indexes either.
void lock_in_display_hs_manager_form::build_view_strip(QWidget *window)
{
    lock_in_channel_widget = form::make<QWidget>(window, QStringLiteral("lock_in_channel_widget"));
    lock_in_channel_widget->setFixedWidth(55);
    auto *strip = new QGridLayout(lock_in_channel_widget);
    strip->setVerticalSpacing(5);
    strip->setContentsMargins(2, 5, 0, 0);
    for (int view = 0; view < view_count; ++view) {
        auto *button = form::make<QPushButton>(lock_in_channel_widget, view_button_name(view));
        button->setText(view_button_text(view));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // Signal In, Ref In and Signal Out have two-line texts and may be up to 41 px high; the
        // one-line buttons are held at 25.
        if (view >= 10)
            button->setMaximumSize(50, 41);
        else
            button->setFixedSize(50, 25);
        strip->addWidget(button, view, 0);
        view_buttons[view] = button;
    }
    // Row 13, after the last button, takes the spare height and keeps the buttons together at the
    // top.
    strip->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), view_count, 0);
    view_buttons[1]->setChecked(true);
}

// Frames and lines are placed by pixel coordinates over the block picture, so a picture of another
// size means moving them by hand. Siblings made later lie above earlier ones, which keeps the
// picture at the back.
void lock_in_display_hs_manager_form::build_channel_view()
{
    QWidget *page = demodulator_channel_widget =
        form::make<QWidget>(nullptr, QStringLiteral("demodulator_channel_widget"));
    page->setMinimumSize(block_picture_size);
    demodulator_layout_widget =
        form::make<QWidget>(page, QStringLiteral("demodulator_layout_widget"), QRect(QPoint(0, 0), block_picture_size));
    // A style sheet without a selector also applies to child widgets. With the picture on a widget
    // of its own and the frames as its siblings, the frames do not draw it again.
    demodulator_layout_widget->setStyleSheet(
        QStringLiteral("border-image: url(:/lock_in/icon/lock_in/3-1.png);"));

    signal_in_demodulators_page_frame =
        form::make<QFrame>(page, QStringLiteral("signal_in_demodulators_page_frame"), QRect(21, 17, 401, 211));
    ref_in_demodulators_page_frame =
        form::make<QFrame>(page, QStringLiteral("ref_in_demodulators_page_frame"), QRect(21, 267, 171, 211));
    // Shares its ground with the reference-input frame, x 21 to 192, and the oscillator frame, x
    // 212 to 423. The oscillator frame is made later and lies above this one until the stacking
    // order is changed.
    equation_demodulators_page_frame =
        form::make<QFrame>(page, QStringLiteral("equation_demodulators_page_frame"), QRect(21, 267, 401, 211));
    osc_demodulators_page_frame =
        form::make<QFrame>(page, QStringLiteral("osc_demodulators_page_frame"), QRect(212, 267, 211, 211));
    demodulator_demodulators_page_frame =
        form::make<QFrame>(page, QStringLiteral("demodulator_demodulators_page_frame"), QRect(480, 17, 570, 461));
    sample_demodulators_page_frame =
        form::make<QFrame>(page, QStringLiteral("sample_demodulators_page_frame"), QRect(1110, 63, 210, 250));

    // Each line bridges the gap between two frames: this one runs from x 420 to 480, where the
    // signal-input frame ends at 422 and the demodulator frame begins at 480. Moving a frame means
    // moving its lines.
    signal_input_line_quick_widget = line_view(page, "signal_input_line_quick_widget", QRect(420, 114, 60, 10));
    osc_line_quick_widget = line_view(page, "osc_line_quick_widget", QRect(420, 353, 60, 10));
    ref_in_line_quick_widget = line_view(page, "ref_in_line_quick_widget", QRect(191, 353, 25, 10));
    sample_line_1_quick_widget = line_view(page, "sample_line_1_quick_widget", QRect(1050, 99, 60, 10));
    sample_line_2_quick_widget = line_view(page, "sample_line_2_quick_widget", QRect(1050, 128, 60, 10));
    tab_widget->addTab(page, tr_text("Channel"));
}

// Makes four parentless pages that the tab widget takes over in addTab, in the order of indices 1
// to 4. Their containers sit at fixed positions, each with a grid of its own to receive panels.
void lock_in_display_hs_manager_form::build_view_pages()
{
    osc_widget = form::make<QWidget>(nullptr, QStringLiteral("osc_widget"));
    osc_layout_osc_page_widget =
        form::make<QWidget>(osc_widget, QStringLiteral("osc_layout_osc_page_widget"), QRect(21, 17, 211, 460));
    osc_layout_osc_page_widget->setMinimumWidth(211);
    form::bare_grid(osc_layout_osc_page_widget);
    mult_freq_layout_osc_page_widget =
        form::make<QWidget>(osc_widget, QStringLiteral("mult_freq_layout_osc_page_widget"), QRect(270, 17, 990, 460));
    form::bare_grid(mult_freq_layout_osc_page_widget);
    tab_widget->addTab(osc_widget, tr_text("OSC"));

    signal_in_widget = form::make<QWidget>(nullptr, QStringLiteral("signal_in_widget"));
    signal_in_signal_in_page_frame =
        form::make<QFrame>(signal_in_widget, QStringLiteral("signal_in_signal_in_page_frame"), QRect(21, 17, 401, 460));
    form::bare_grid(signal_in_signal_in_page_frame);
    tab_widget->addTab(signal_in_widget, tr_text("Signal In"));

    ref_in_widget = form::make<QWidget>(nullptr, QStringLiteral("ref_in_widget"));
    ref_in_ref_in_page_widget =
        form::make<QWidget>(ref_in_widget, QStringLiteral("ref_in_ref_in_page_widget"), QRect(21, 17, 170, 460));
    form::bare_grid(ref_in_ref_in_page_widget);
    tab_widget->addTab(ref_in_widget, tr_text("Ref In"));

    signal_out_widget = form::make<QWidget>(nullptr, QStringLiteral("signal_out_widget"));
    sine_signal_out_page_frame =
        form::make<QFrame>(signal_out_widget, QStringLiteral("sine_signal_out_page_frame"), QRect(21, 17, 650, 500));
    form::bare_grid(sine_signal_out_page_frame);
    tab_widget->addTab(signal_out_widget, tr_text("Signal Out"));
}

void lock_in_display_hs_manager_form::build_all_view()
{
    all_list_widget = form::make<QWidget>(nullptr, QStringLiteral("all_list_widget"));
    all_list_layout_widget = form::make<QWidget>(all_list_widget, QStringLiteral("all_list_layout_widget"));
    form::bare_grid(all_list_widget)->addWidget(all_list_layout_widget, 0, 0);
    auto *grid = new QGridLayout(all_list_layout_widget);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(10, 10, 0, 10);
    // The section widgets must exist before the grid can place them.
    for (section &s : sections)
        build_section(s);

    // Reference inputs above oscillators in column 1; every other section
    // spans the three rows of its column.
    grid->addWidget(sections[signal_inputs].widget, 0, 0, 3, 1);
    grid->addWidget(sections[ref_inputs].widget, 0, 1);
    // Row 1 is a 10 px divider in column 1 only; the sections in the other columns span it.
    auto *gap = form::make<QWidget>(all_list_layout_widget, QStringLiteral("widget"));
    gap->setFixedHeight(10);
    grid->addWidget(gap, 1, 1);
    grid->addWidget(sections[oscillators].widget, 2, 1);
    // Two sections share column 1, so from here the column is one less than the index:
    // osc_multi_freq, 3, goes to column 2 and sine_out, 6, to column 5.
    for (int i = osc_multi_freq; i < section_count; ++i)
        grid->addWidget(sections[i].widget, 0, i - 1, 3, 1);
    // The sections have fixed widths; column 6, right of the last one, takes what width is left.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, section_count - 1, 3, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    tab_widget->addTab(all_list_widget, tr_text("All"));
}

// Fills in the widget pointers of one section, whose prefix, title and width come from the table
// in the header. Only the status widget is managed by the section's layout; title, button and name
// strip keep fixed coordinates.
void lock_in_display_hs_manager_form::build_section(section &s)
{
    const QString prefix = QString::fromLatin1(s.prefix);
    s.widget = form::make<QWidget>(all_list_layout_widget, prefix + QStringLiteral("_all_list_page_widget"));
    // The width is fixed, so folding or unfolding has to set a new one; the layout alone would not
    // change it.
    s.widget->setFixedWidth(s.expanded_width);
    s.widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // Left-aligned with the collapse button below it, the title has the
    // section's width: "Demod Manual Freq" needs nearly all of its 150 px.
    s.title = form::make<QLabel>(s.widget, prefix + QStringLiteral("_titile_all_list_page_label"),
                           QRect(title_x, 3, s.expanded_width - title_x, 25));
    s.title->setText(tr_text(s.title_text));

    s.zoom_button = form::make<QToolButton>(s.widget, prefix + QStringLiteral("_zoom_all_list_page_button"),
                                      QRect(5, 30, 20, 20));
    s.zoom_button->setCursor(Qt::PointingHandCursor);
    s.zoom_button->setIcon(QIcon(QStringLiteral(":/lock_in/icon/lock_in/2.png")));
    s.zoom_button->setIconSize(QSize(16, 14));

    // Lies where the rows are and is meant for the folded state: it starts at the same height, and
    // x 5 to 25 fits in collapsed_width, 30.
    s.name_strip = form::make<QWidget>(s.widget, prefix + QStringLiteral("_name_all_list_page_widget"),
                                 QRect(5, section_status_top, 20, section_strip_height));
    s.caption = quick_widget_tools::create_view(prefix + QStringLiteral("_titile_zoom_quickwidget"),
                                                quick_widget_tools::caption_url, s.name_strip);
    form::bare_grid(s.name_strip)->addWidget(s.caption, 0, 0);
    s.name_strip->hide();

    // The rows lie below the title and the button, in a layout, so that the
    // section asks for the height they need: an oscillator on an external
    // reference shows a taller strip, and the view scrolls when it is lower.
    s.status = form::make<QWidget>(s.widget, prefix + QStringLiteral("_status_all_list_page_widget"));
    form::bare_grid(s.status);
    auto *column = new QVBoxLayout(s.widget);
    column->setContentsMargins(0, section_status_top, 0, 0);
    column->addWidget(s.status);
}
