/*
 * Switches the pages of an analyser window's side menu and collapses or reopens the menu through
 * two edge handles. Page buttons lead to select_page(), which restyles the buttons and then calls
 * the window's callback. Handle events come through the window's event filter into filter_event(),
 * where a press flips the open flag that window_resized() later reads to place the handles. The
 * form must be set up before construction, since its chart, tool bar and page buttons are used at
 * once.
 */
#include "tools/analyser/analyser_side_menu.h"

#include "toolkit/lock_in_component_tools.h"
#include "toolkit/lock_in_custom_plot.h"
#include "tools/analyser/analyser_window_form.h"

#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QPushButton>

namespace {

using tools = lock_in_component_tools;

const char *const page_reset_style =
    "QPushButton{background-color: rgb(226, 226, 226);color: rgb(84, 100, 120);border-style:none;"
    "text-align : center;width:30px;}";
const char *const page_selected_style =
    "QPushButton{background-color: rgb(250, 250, 250);color: rgb(84, 100, 120);border-style:none;"
    "text-align : center;width:130px;font-size:13px;font-weight:700px;font-family:\"Microsoft New Tai Lue\";}";

} // namespace

// The callback already runs inside this constructor, through select_page(0), so whatever it
// touches must exist by then.
analyser_side_menu::analyser_side_menu(analyser_window_form &form, std::function<void(int page)> show_panel_page)
    : form(form), show_panel_page(std::move(show_panel_page))
{
    QWidget *window = form.chart->parentWidget();
    left_handle = tools::create_side_button(0, form.tool_bar_widget->height() / 2 - 66, 15, 60,
                                            QIcon(QStringLiteral(":/tab/icon/tab/Separate_Sign.png")), 1,
                                            form.tool_bar_separator_widget);
    right_handle = tools::create_side_button(window->width() - 17, window->height() / 2 - 30, 15, 60,
                                             QIcon(QStringLiteral(":/tab/icon/tab/Separate_Sign1.png")), 0, window);
    left_handle->setObjectName(QStringLiteral("tool_bar_menu_handle"));
    right_handle->setObjectName(QStringLiteral("tool_bar_edge_handle"));
    for (QPushButton *handle : {left_handle, right_handle}) {
        handle->setAttribute(Qt::WA_Hover);
        // The window sees the handles' events first and has to pass them to filter_event();
        // without that a press would not toggle the menu.
        handle->installEventFilter(window);
    }
    left_handle->show();
    right_handle->hide();
    for (int i = 0; i < form.page_buttons.size(); ++i)
        connect(form.page_buttons.at(i), &QPushButton::clicked, this, [this, i] { select_page(i); });
    select_page(0);
}

// A page outside the button range, such as -1, leaves every button unselected but is still stored
// and passed to the callback.
void analyser_side_menu::select_page(int page)
{
    for (int i = 0; i < form.page_buttons.size(); ++i) {
        QPushButton *button = form.page_buttons.at(i);
        button->setText(QString());
        button->setIcon(QIcon(QString::fromLatin1(form.pages[std::size_t(i)].icon)));
        button->setStyleSheet(QString::fromLatin1(page_reset_style));
        if (QFrame *separator = form.page_separators.value(i))
            separator->hide();
    }
    if (page >= 0 && page < form.page_buttons.size()) {
        QPushButton *selected = form.page_buttons.at(page);
        selected->setText(QString::fromLatin1(form.pages[std::size_t(page)].text));
        selected->setStyleSheet(QString::fromLatin1(page_selected_style));
        if (QFrame *separator = form.page_separators.value(page))
            separator->show();
    }
    // Stored before the callback runs, so page() already gives the new page there.
    current_page = page;
    show_panel_page(page);
}

bool analyser_side_menu::filter_event(QObject *watched, QEvent *event)
{
    if (!watched || !event || (watched != left_handle && watched != right_handle))
        return false;
    switch (event->type()) {
    case QEvent::HoverEnter:
        tools::set_tool_bar_style(true, form.tool_bar_widget);
        // Not consumed, so the button still handles its own hover state.
        return false;
    case QEvent::HoverLeave:
        tools::set_tool_bar_style(false, form.tool_bar_widget);
        return false;
    case QEvent::MouseButtonPress:
        toggle();
        // Consumed before the button sees it, so a mouse press never becomes a clicked signal of
        // the handle.
        return true;
    default:
        return false;
    }
}

void analyser_side_menu::window_resized()
{
    QWidget *window = form.chart->parentWidget();
    // The first argument is 0 while open and 1 while collapsed, the reverse of the flag that
    // toggle() passes on.
    tools::place_side_buttons(open ? 0 : 1, left_handle, right_handle, form.tool_bar_widget, window);
}

void analyser_side_menu::toggle()
{
    open = !open;
    tools::toggle_side_menu(open, left_handle, right_handle, form.tool_bar_widget, form.chart->parentWidget());
}
