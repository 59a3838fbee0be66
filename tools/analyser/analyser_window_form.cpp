/*
 * Builds the widget tree that the analyser windows share and stores the pieces in the form's
 * public pointers. The chart fills the left grid column, with a layout of its own that carries the
 * tool strip and the centred caption. The fixed-width side menu on the right holds the handle
 * strip, the page buttons and an empty container for the settings panel. The caller's layout
 * struct supplies the object names, pages and separators that differ between windows, and small
 * helpers create the named widgets, rows and buttons.
 */
#include "tools/analyser/analyser_window_form.h"

#include "toolkit/lock_in_custom_plot.h"
#include "tools/analyser/analyser_resources.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Equal to the button size below, so the tool buttons fill the height of their strip exactly.
constexpr int strip_height = 35;
constexpr int tool_button_size = 35;
constexpr QSize tool_icon_size(24, 24);
constexpr QSize overload_size(105, 35);

// The parent owns the new widget through Qt's object tree, so callers keep plain pointers and
// never delete them.
template <typename widget_type>
widget_type *make(QWidget *parent, const QString &name)
{
    auto *widget = new widget_type(parent);
    widget->setObjectName(name);
    return widget;
}

QHBoxLayout *bare_row(QWidget *widget)
{
    // Constructing the layout with the widget installs it there, which is what lets tool_button()
    // reach it through strip->layout().
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

// The strip must already have a layout, as tool_strip() gives it; the new button goes to the end
// of that row, so the order of calls is the order on screen.
QPushButton *tool_button(QWidget *strip, const char *name)
{
    auto *button = make<QPushButton>(strip, QString::fromLatin1(name));
    button->setFixedSize(tool_button_size, tool_button_size);
    button->setIconSize(tool_icon_size);
    button->setCursor(Qt::PointingHandCursor);
    strip->layout()->addWidget(button);
    return button;
}

QWidget *tool_strip(QWidget *parent, const char *name)
{
    auto *strip = make<QWidget>(parent, QString::fromLatin1(name));
    bare_row(strip);
    strip->setFixedHeight(strip_height);
    return strip;
}

// A checkable marker button showing `icon`_off.png or `icon`_on.png.
void make_marker_toggle(QPushButton *button, const char *icon)
{
    // One icon carries both pictures and Qt picks by the checked state, so no code has to swap
    // them on a click. For "trace" the files are trace_off.png and trace_on.png.
    QIcon states;
    states.addFile(QStringLiteral(":/scope/icon/scope/%1_off.png").arg(QLatin1String(icon)), QSize(), QIcon::Normal,
                   QIcon::Off);
    states.addFile(QStringLiteral(":/scope/icon/scope/%1_on.png").arg(QLatin1String(icon)), QSize(), QIcon::Normal,
                   QIcon::On);
    // Without this the button would stay in the Off state and never show the second picture.
    button->setCheckable(true);
    button->setIcon(states);
}

QLabel *overload_label(QWidget *parent)
{
    QLabel *label = analyser_window_form::make_warning_label(parent, QStringLiteral("chart_overload_label"));
    label->setText(QStringLiteral("Range Overload"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Laid over the middle of the chart; the chart under it keeps its mouse.
QLabel *gathering_label(QWidget *chart)
{
    auto *label = make<QLabel>(chart, QStringLiteral("chart_gathering_label"));
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Microsoft New Tai Lue"));
    font.setPixelSize(13);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgb(70, 80, 98);"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Starts hidden and without text; a hidden widget takes no room in the chart's layout.
    label->hide();
    return label;
}

} // namespace

// Meant to run once per form, because the page lists are appended to and not cleared first. Child
// pointers are null until it has run.
void analyser_window_form::setup_ui(QWidget *window, const layout &names)
{
    // Has to come before the icons below are loaded, since their ":/" paths resolve only once the
    // resources are registered.
    init_analyser_resources();
    // Kept as a copy because the side menu reads icons and texts from it on every page change. The
    // structs hold bare char pointers, so the strings behind them must outlive the form.
    pages = names.pages;
    window->setObjectName(QString::fromLatin1(names.window));
    window->setWindowTitle(QStringLiteral("Form"));
    window->resize(window_width, window_height);
    auto *grid = new QGridLayout(window);
    // Zero margins keep the chart at the window's origin; any margin here would shift it.
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    // The chart sits at the window's origin, so chart pixels are window
    // pixels for the cursors that the window lays over it.
    chart = make<lock_in_custom_plot>(window, QStringLiteral("chart"));
    // The side menu in the next column has a fixed width, so the chart takes the rest: at the
    // initial size 1345 - 250 = 1095 pixels.
    grid->addWidget(chart, 0, 0);
    auto *over_chart = new QVBoxLayout(chart);
    over_chart->setContentsMargins(10, 0, 10, 0);
    auto *strip = new QHBoxLayout;
    strip->setSpacing(6);
    over_chart->addLayout(strip);
    // One stretch above and one below the caption share the free height equally and centre it in
    // the space under the strip.
    over_chart->addStretch();
    chart_gathering_label = gathering_label(chart);
    over_chart->addWidget(chart_gathering_label, 0, Qt::AlignCenter);
    over_chart->addStretch();

    chart_overload_widget = make<QWidget>(chart, QStringLiteral("chart_overload_widget"));
    // The fixed size belongs to the holder and not to the label, so the strip keeps its 105 pixels
    // and the buttons do not move when the warning appears or hides.
    chart_overload_widget->setFixedSize(overload_size);
    chart_overload_label = overload_label(chart_overload_widget);
    bare_row(chart_overload_widget)->addWidget(chart_overload_label);
    strip->addWidget(chart_overload_widget);
    // Pushes the tool strips that follow to the right end, away from the overload label.
    strip->addStretch();

    // Stays empty here but already has a row layout, so the window can add its run buttons to it.
    launch_widget = tool_strip(chart, names.launch_widget);
    strip->addWidget(launch_widget);
    zoom_widget = tool_strip(chart, names.zoom_widget);
    auto_button = tool_button(zoom_widget, names.auto_button);
    chart_vertical_button = tool_button(zoom_widget, "chart_vertical_button");
    chart_horizontal_zoom_button = tool_button(zoom_widget, "chart_horizontal_zoom_button");
    strip->addWidget(zoom_widget);
    chart_tool_widget_2 = tool_strip(chart, "chart_tool_widget_2");
    chart_yaxis_log_display_button = tool_button(chart_tool_widget_2, "chart_yaxis_log_display_button");
    chart_xaxis_log_display_button = tool_button(chart_tool_widget_2, "chart_xaxis_log_display_button");
    chart_yaxis_log_display_button->setIcon(QIcon(QStringLiteral(":/scope/icon/scope/y_log_off.png")));
    chart_xaxis_log_display_button->setIcon(QIcon(QStringLiteral(":/scope/icon/scope/x_log_off.png")));
    strip->addWidget(chart_tool_widget_2);
    chart_tool_widget_3 = tool_strip(chart, "chart_tool_widget_3");
    chart_trace_cursor_display_button = tool_button(chart_tool_widget_3, "chart_trace_cursor_display_button");
    chart_limit_cursor_display_button = tool_button(chart_tool_widget_3, "chart_limit_cursor_display_button");
    make_marker_toggle(chart_trace_cursor_display_button, "trace");
    make_marker_toggle(chart_limit_cursor_display_button, "limit");
    strip->addWidget(chart_tool_widget_3);

    tool_bar_widget = make<QWidget>(window, QStringLiteral("tool_bar_widget"));
    tool_bar_widget->setFixedWidth(tool_bar_width);
    grid->addWidget(tool_bar_widget, 0, 1);
    QHBoxLayout *menu_row = bare_row(tool_bar_widget);
    tool_bar_separator_widget = make<QWidget>(tool_bar_widget, QStringLiteral("tool_bar_separator_widget"));
    // Leaves 250 - 15 = 235 pixels of the menu's width for the page buttons and the panel.
    tool_bar_separator_widget->setFixedWidth(handle_strip_width);
    menu_row->addWidget(tool_bar_separator_widget);
    auto *menu_column = new QVBoxLayout;
    menu_column->setContentsMargins(0, 0, 0, 0);
    menu_column->setSpacing(0);
    menu_row->addLayout(menu_column);

    auto *page_row_widget = make<QWidget>(tool_bar_widget, QStringLiteral("tool_bar_button_widget"));
    page_row_widget->setFixedHeight(strip_height);
    QHBoxLayout *page_row = bare_row(page_row_widget);
    // Buttons are appended in page order, so index i means the same page in page_buttons,
    // page_separators and pages.
    for (int i = 0; i < int(names.pages.size()); ++i) {
        auto *button = make<QPushButton>(page_row_widget, QString::fromLatin1(names.pages[std::size_t(i)].button));
        button->setFixedHeight(strip_height);
        button->setCursor(Qt::PointingHandCursor);
        page_row->addWidget(button);
        page_buttons.append(button);
        for (const separator &s : names.separators) {
            // A separator is created only right after the button it names, which puts it at that
            // place in the row; an index outside the page range yields no frame.
            if (s.after_button != i)
                continue;
            auto *frame = make<QFrame>(page_row_widget, QString::fromLatin1(s.name));
            frame->setFrameShape(QFrame::VLine);
            frame->setFixedWidth(1);
            frame->setStyleSheet(QStringLiteral("color: rgb(194, 194, 194);"));
            // Shown only while a page that refers to it is selected.
            frame->hide();
            page_row->addWidget(frame);
        }
    }
    page_row->addStretch();
    // Runs after all frames exist, because a page may name a separator that follows a different
    // button. Frames are found by object name, and a page without one gets a null entry so that
    // the indexes stay aligned.
    for (const page &p : names.pages)
        page_separators.append(p.separator
                                   ? page_row_widget->findChild<QFrame *>(QString::fromLatin1(p.separator))
                                   : nullptr);
    menu_column->addWidget(page_row_widget);

    tool_bar_function_tab_widget = make<QWidget>(tool_bar_widget, QStringLiteral("tool_bar_function_tab_widget"));
    auto *panel_grid = new QGridLayout(tool_bar_function_tab_widget);
    panel_grid->setContentsMargins(0, 0, 0, 0);
    panel_grid->setSpacing(0);
    // The stretch factor gives the panel container all the height left under the page buttons.
    menu_column->addWidget(tool_bar_function_tab_widget, 1);
}

QLabel *analyser_window_form::make_warning_label(QWidget *parent, const QString &name)
{
    auto *label = make<QLabel>(parent, name);
    QFont font(QStringLiteral("Microsoft New Tai Lue"));
    font.setPixelSize(13);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgb(227, 1, 1);"));
    // Hidden from the start; whoever raises the warning has to show it.
    label->hide();
    return label;
}
