/*
 * Assembles the main window and wires the menu bar, the link controller, the instrument page and
 * the tool windows to each other. Requests travel from a card or the menu bar to the link
 * controller, and its results come back to the menu bar and the cards; the menu bar's success and
 * disconnect signals then switch between the two pages. The tool windows are built late, after the
 * first picture is on the screen or when a connect is requested. The rest handles a window without
 * a system frame: title bar, dragging and moves between screens.
 */
#include "shell/main_window.h"

#include "shell/display_application_manager.h"
#include "shell/frameless_helper.h"
#include "shell/lock_in_menu_bar_manager.h"
#include "shell/main_windos_widget_manager.h"
#include "shell/main_window_form.h"
#include "shell/shell_resources.h"
#include "shell/system_initializations.h"
#include "link/communication_app.h"
#include "toolkit/lock_in_component_tools.h"
#include "tools/status_bar/monitor_display_app.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int title_bar_height_px = 50;
constexpr int resize_margin_px = 3;
// Height of the strip at the top whose non-client press arms the press state.
constexpr int title_strip_height_px = 30;
constexpr int reload_delay_ms = 1000;

const char *const light_style_sheet = ":/qss/qss/main_interface_light_style.qss";
const char *const maximize_icon = ":/main_window/icon/main_window/maximize-button1.png";
const char *const restore_icon = ":/main_window/icon/main_window/maximize-button2.png";

// open_function_window indices.
enum tool_window_index : uint {
    // These numbers go unchanged to the display manager's open_function_window, so they follow its
    // numbering and not the order of the buttons on the menu bar, where the plotter comes before
    // the numeric window.
    device_window = 0,
    lock_in_window = 1,
    numeric_window = 2,
    plotter_window = 3,
    pid_window = 4,
    sweeper_window = 5,
    scope_window = 6,
    fft_window = 7,
    spectrum_window = 8,
    aux_window = 9,
    modem_window = 10,
};

} // namespace

// The steps depend on each other: the form must exist before anything reaches for its widgets,
// system_init before the connects that ask it for the link controller, and the page manager before
// the connects to its slots.
main_window::main_window(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<main_window_form>())
{
    init_shell_resources();
    ui->setup_ui(this);
    // Before the hidden tool windows exist: set after them, the style sheet
    // would restyle every one of them before the first show.
    main_window_style_set(0);
    system_init = new system_initializations(this);
    frameless_window_init();
    page_manager_init();
    framework_windows_init();
    // Last, once every connection exists.
    system_init->start_threads();
}

main_window::~main_window() = default;

system_initializations *main_window::initializations() const
{
    return system_init;
}

lock_in_menu_bar_manager *main_window::menu_bar() const
{
    return ui->menu_bar_widget;
}

void main_window::show_centered_on_window(QWidget *widget)
{
    if (widget)
        lock_in_component_tools::show_centered(widget, this);
}

// Modes 0 and 1 give the same light style sheet; other values clear it.
void main_window::main_window_style_set(int mode)
{
    if (mode == 0 || mode == 1)
        setStyleSheet(lock_in_component_tools::read_text_file(QString::fromLatin1(light_style_sheet)));
    else
        setStyleSheet(QString());
}

void main_window::frameless_window_init()
{
    // Replaces the window's flags as a whole, and Qt hides a visible window when they change, so
    // this belongs before the first show.
    setWindowFlags(Qt::FramelessWindowHint);
    installEventFilter(this);
    screen_number = current_screen_number();
    title_bar_init();
    signal_connect_init();
}

void main_window::title_bar_init()
{
    helper = new frameless_helper(this);
    helper->setDraggableMargins(resize_margin_px, resize_margin_px, resize_margin_px, resize_margin_px);
    helper->setMaximizedMargins(resize_margin_px, resize_margin_px, resize_margin_px, resize_margin_px);
    helper->setTitleBarHeight(title_bar_height_px);
    // Without the exclusion a press on one of these buttons would count as a press on the title
    // bar.
    for (QToolButton *button : ui->menu_bar_widget->menu_bar_buttons())
        helper->addExcludeItem(button);
    for (QPushButton *button : {ui->window_min_button, ui->window_max_button, ui->window_close_button})
        helper->addExcludeItem(button);
    ui->menu_bar_widget->menu_bar_state_set(lock_in_menu_bar_manager::state_no_instrument);
    ui->window_max_button->setIcon(QIcon(QString::fromLatin1(maximize_icon)));
}

// Needs the helper and system_init. The string-based connects are matched by name and argument
// types at run time, so a renamed signal or slot still compiles and shows up only as a warning
// when the program runs.
void main_window::signal_connect_init()
{
    connect(ui->window_min_button, &QPushButton::clicked, helper, &frameless_helper::triggerMinimizeButtonAction);
    connect(ui->window_max_button, &QPushButton::clicked, helper, &frameless_helper::triggerMaximizeButtonAction);
    connect(ui->window_close_button, &QPushButton::clicked, helper, &frameless_helper::triggerCloseButtonAction);
    connect(helper, &frameless_helper::maximizedChanged, this, &main_window::update_maxminbutton_icon_slot);

    lock_in_menu_bar_manager *bar = ui->menu_bar_widget;
    connect(bar, &lock_in_menu_bar_manager::device_info_app_open_signal, this,
            &main_window::device_information_display_application_slot);
    connect(bar, &lock_in_menu_bar_manager::lock_in_app_open_signal, this,
            &main_window::app_open_lock_in_display_application_slot);
    connect(bar, &lock_in_menu_bar_manager::plotter_app_open_signal, this, &main_window::app_open_plotter_menu_display_slot);
    connect(bar, &lock_in_menu_bar_manager::numeric_app_open_signal, this, &main_window::app_open_numeric_menu_display_slot);
    connect(bar, &lock_in_menu_bar_manager::sweeper_app_open_signal, this, &main_window::app_open_sweeper_menu_display_slot);
    connect(bar, &lock_in_menu_bar_manager::pid_app_open_signal, this, &main_window::app_open_pid_menu_display_slot);
    connect(bar, &lock_in_menu_bar_manager::scope_app_open_signal, this, &main_window::app_open_scope_menu_display_slot);
    connect(bar, &lock_in_menu_bar_manager::fft_app_open_signal, this, &main_window::app_open_fft_menu_display_slot);
    connect(bar, &lock_in_menu_bar_manager::spectrum_app_open_signal, this,
            &main_window::app_open_spectrum_menu_display_slot);
    connect(bar, &lock_in_menu_bar_manager::aux_app_open_signal, this, &main_window::app_open_aux_menu_display_slot);
    connect(bar, &lock_in_menu_bar_manager::modem_app_open_signal, this, &main_window::app_open_modem_menu_display_slot);

    // The link controller emits from its threads: these run queued.
    communication_app *link = system_init->link_controller();
    connect(link, SIGNAL(communication_app_instrument_info_signal(QString)), bar, SLOT(lock_in_menu_layout_slot(QString)),
            Qt::QueuedConnection);
    connect(link, SIGNAL(communication_app_burn_signal(int)), bar, SLOT(update_upgrade_status_update_slot(int)),
            Qt::QueuedConnection);
    connect(link, SIGNAL(communication_app_burn_refused_signal(bool)), bar, SLOT(update_upgrade_refused_slot(bool)),
            Qt::QueuedConnection);
    connect(link, SIGNAL(communication_app_streams_not_restored_signal()), bar, SLOT(streams_not_restored_slot()),
            Qt::QueuedConnection);
    connect(bar, SIGNAL(update_data_signal(QByteArray)), link, SLOT(communication_app_burn_flash_start_slot(QByteArray)));
    connect(bar, SIGNAL(update_stop_signal()), link, SLOT(communication_app_burn_flash_close_slot()));
    connect(bar, SIGNAL(update_reset_signal()), link, SLOT(communication_app_reset_instrument_slot()));
    connect(link, SIGNAL(communication_app_device_list_signal(QList<QStringList>)), bar,
            SLOT(device_infomation_update_slot(QList<QStringList>)));
    connect(link, SIGNAL(communication_app_connect_result_signal(uchar, QString)), bar,
            SLOT(device_connect_process_slot(uchar, QString)));
    connect(link, SIGNAL(communication_app_transfer_anomaly_send()), bar, SLOT(device_link_lost_slot()));
    connect(link, SIGNAL(communication_app_description_unreadable_signal()), bar,
            SLOT(device_description_unreadable_slot()));
    // Before the link hears of it: the tool windows must exist when the
    // instrument's description comes back.
    connect(bar, &lock_in_menu_bar_manager::comm_connect_signal, system_init,
            &system_initializations::build_tool_windows);
    // Qt calls slots in the order they were connected, so this connect has to stay below the one
    // to build_tool_windows.
    connect(bar, SIGNAL(comm_connect_signal(QString, uchar)), link,
            SLOT(communication_app_connect_device_set_slot(QString, uchar)));
    // The first of three connects of the disconnect signal; framework_windows_init adds the page
    // switch and then the reset of the cards.
    connect(bar, SIGNAL(comm_disconnect_signal()), link, SLOT(communication_app_disconnect_device_set_slot()));
    // From the click on: the port check before a USB connect may take
    // seconds, and no probe may open a port or ask it meanwhile.
    connect(bar, SIGNAL(comm_connect_taken_signal(QString)), link, SLOT(communication_app_device_poll_hold_slot()));
    // A declined connect does not reach the link controller as a request, so the hold set above
    // needs its own release.
    connect(bar, SIGNAL(comm_connect_declined_signal()), link, SLOT(communication_app_device_poll_release_slot()));
    connect(bar, &lock_in_menu_bar_manager::device_list_request_signal, link,
            &communication_app::communication_app_device_list_request_slot);
    connect(system_init, &system_initializations::tool_windows_ready, this, &main_window::status_bar_connect_init);
}

// Runs when the tool windows are ready, because the status bar is fetched from system_init here.
// It must run once per status bar: a second run would add the same connects again and each signal
// would arrive twice.
void main_window::status_bar_connect_init()
{
    lock_in_menu_bar_manager *bar = ui->menu_bar_widget;
    monitor_display_app *status_bar = system_init->status_bar();
    connect(bar, SIGNAL(comm_connect_success_signal(QString)), status_bar, SLOT(device_name_set_slot(QString)));
    connect(status_bar, SIGNAL(device_disconnect_signal_send()), bar, SLOT(device_disconnect_slot()));
}

void main_window::page_manager_init()
{
    pages = new main_windos_widget_manager(ui->instrument_type_widget_contents);
    // Each dot ends where the next one starts: the first goes from (7, 2) to (50, 27), the
    // second's start, and the third returns to (7, 2). The three positions at the end of a cycle
    // are those at its beginning, so one cycle can follow another.
    pages->set_logo_animation({ui->logo_point_1, ui->logo_point_2, ui->logo_point_3},
                              {QPoint(7, 2), QPoint(50, 27), QPoint(7, 50)},
                              {QPoint(50, 27), QPoint(7, 50), QPoint(7, 2)});
    // A child of the page stack but not one of its pages, so it can cover the current page during
    // a slide.
    pages->create_snapshot_label(ui->function_work_space_windows_widget);
}

void main_window::framework_windows_init()
{
    // The page slots compare the stack's current index with tool_window_page, so the display
    // manager has to sit at exactly that index. The stack becomes its parent.
    ui->function_work_space_windows_widget->insertWidget(tool_window_page, system_init->display_manager());
    communication_app *link = system_init->link_controller();
    lock_in_menu_bar_manager *bar = ui->menu_bar_widget;
    connect(link, SIGNAL(communication_app_device_list_signal(QList<QStringList>)), this,
            SLOT(instrument_list_windows_display_flush_slot(QList<QStringList>)));
    connect(bar, SIGNAL(comm_connect_success_signal(QString)), this, SLOT(framework_windows_display_slot(QString)));
    connect(bar, SIGNAL(comm_disconnect_signal()), this, SLOT(main_windows_display_slot()));
    connect(pages, SIGNAL(device_window_connect_send(ushort, QString)), bar, SLOT(device_connect_slot(ushort, QString)));
    connect(bar, SIGNAL(comm_disconnect_signal()), pages, SLOT(instrument_widget_disconnect_slot()));
    connect(bar, SIGNAL(comm_connect_taken_signal(QString)), pages, SLOT(instrument_widget_connect_taken_slot(QString)));
    connect(bar, SIGNAL(comm_connect_declined_signal()), pages, SLOT(instrument_widget_disconnect_slot()));
    connect(bar, SIGNAL(comm_connect_state_text_signal(QString)), pages,
            SLOT(instrument_widget_connect_state_slot(QString)));
    connect(link, SIGNAL(communication_app_connect_result_signal(uchar, QString)), pages,
            SLOT(instrument_widget_connect_process_bar_slot(uchar, QString)));
    connect(system_init, SIGNAL(reload_interface_windows()), this, SLOT(framework_windows_reload_slot()));
}

void main_window::open_function_window(uint index)
{
    system_init->display_manager()->open_function_window(index);
}

void main_window::open_startup_windows()
{
    open_function_window(lock_in_window);
    open_function_window(numeric_window);
}

void main_window::update_maxminbutton_icon_slot(bool state)
{
    ui->window_max_button->setIcon(QIcon(QString::fromLatin1(state ? restore_icon : maximize_icon)));
    ui->window_max_button->setToolTip(state ? tr("Restore") : tr("Maximize"));
}

void main_window::device_information_display_application_slot() { open_function_window(device_window); }
void main_window::app_open_lock_in_display_application_slot() { open_function_window(lock_in_window); }
void main_window::app_open_numeric_menu_display_slot() { open_function_window(numeric_window); }
void main_window::app_open_scope_menu_display_slot() { open_function_window(scope_window); }
void main_window::app_open_frequency_spectrum_menu_display_slot() {}
void main_window::app_open_pid_menu_display_slot() { open_function_window(pid_window); }
void main_window::app_open_sweeper_menu_display_slot() { open_function_window(sweeper_window); }
void main_window::app_open_plotter_menu_display_slot() { open_function_window(plotter_window); }
void main_window::app_open_fft_menu_display_slot() { open_function_window(fft_window); }
void main_window::app_open_spectrum_menu_display_slot() { open_function_window(spectrum_window); }
void main_window::app_open_aux_menu_display_slot() { open_function_window(aux_window); }
void main_window::app_open_modem_menu_display_slot() { open_function_window(modem_window); }

void main_window::main_windows_display_slot()
{
    // A disconnect during a connect that has not succeeded finds the instrument page still in
    // front, and there is nothing to switch.
    if (ui->function_work_space_windows_widget->currentIndex() != tool_window_page)
        return;
    ui->menu_bar_widget->menu_bar_state_set(lock_in_menu_bar_manager::state_no_instrument);
    pages->start_logo_animation();
    pages->page_slide(ui->function_work_space_windows_widget, ui->instruement_devcie_information_stacked_widget, true,
                      instrument_page);
    // Closed only after the slide has taken its picture, which still shows the open windows.
    system_init->display_manager()->close_all_function_windows();
}

void main_window::instrument_list_windows_display_flush_slot(QList<QStringList> set_value)
{
    pages->instrument_list_refresh(set_value);
}

void main_window::framework_windows_display_slot(QString set_value)
{
    Q_UNUSED(set_value);
    // A further success report while the tool windows are in front must not slide again or reopen
    // windows the user has closed.
    if (ui->function_work_space_windows_widget->currentIndex() != instrument_page)
        return;
    ui->menu_bar_widget->menu_bar_state_set(lock_in_menu_bar_manager::state_connected);
    pages->stop_logo_animation();
    pages->page_slide(ui->function_work_space_windows_widget, ui->instruement_devcie_information_stacked_widget, false,
                      tool_window_page);
    open_startup_windows();
}

// A second reload within the delay leaves two timers; each opens the windows
// once, and opening an open window only brings it to the front.
void main_window::framework_windows_reload_slot()
{
    system_init->display_manager()->close_all_function_windows();
    // With this window as the context object, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(reload_delay_ms, this, &main_window::open_startup_windows);
}

// Watches two objects: the native window handle until its first expose, and the main window
// itself. Returning true ends an event here; events of the handle are looked at and passed on.
bool main_window::eventFilter(QObject *object, QEvent *event)
{
    if (object == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        // The expose paints the window; the tool windows are built once that
        // first picture is on the screen.
        windowHandle()->removeEventFilter(this);
        // Runs from the event loop once this expose has been handled; building here would hold up
        // the first paint. A connect request may have asked for the build before this.
        QTimer::singleShot(0, system_init, &system_initializations::build_tool_windows);
    }
    if (object != this)
        return QMainWindow::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::NonClientAreaMouseButtonPress: {
        const QPoint pos = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        if (QRect(0, 0, width(), title_strip_height_px).contains(pos)) {
            press_width = width();
            press_height = height();
            press_x = x();
            press_bottom = y() + height();
            press_armed = true;
        }
        return true;
    }
    case QEvent::NonClientAreaMouseMove:
        // Only the first move after a press is judged, and both the left and the bottom edge must
        // have changed. Pressed at x 0 with the bottom at 1040 and now at x 40 with the bottom at
        // 710, the window takes the size stored at the press; had only x changed, it would keep
        // its size.
        if (press_armed) {
            press_armed = false;
            // A drag out of a snapped position: give the window back the size
            // it had before the snap.
            if (x() != press_x && y() + height() != press_bottom)
                resize(press_width, press_height);
        }
        return true;
    case QEvent::NonClientAreaMouseButtonDblClick:
        // The press that begins a double click may have armed the state; without this the next
        // move could resize the window.
        press_armed = false;
        return true;
    case QEvent::MouseButtonPress:
        return true;
    default:
        return QMainWindow::eventFilter(object, event);
    }
}

// A move to another screen: nudge the width by one pixel and back so the
// window lays itself out again for that screen.
void main_window::resizeEvent(QResizeEvent *event)
{
    const int number = current_screen_number();
    if (number == screen_number)
        return;
    // Stored before resizing: each resize can bring this handler back, and it then finds the
    // number unchanged and returns instead of resizing again.
    screen_number = number;
    resize(event->size().width() + 1, event->size().height());
    resize(event->size().width() - 1, event->size().height());
}

void main_window::showEvent(QShowEvent *event)
{
    Q_UNUSED(event);
    // Each show before the tool windows are built installs the filter again; Qt keeps one entry
    // per filter object, so eventFilter is not called twice for one event.
    if (!system_init->tool_windows_built() && windowHandle())
        windowHandle()->installEventFilter(this);
    // Applies to screens after the first in Qt's list. A size change followed by a new maximize,
    // for example from 1920 to 1919 and back to the full width, makes the window lay itself out
    // again.
    if (screen_number != 0 && isMaximized()) {
        resize(width() - 1, height());
        showMaximized();
    }
}

int main_window::current_screen_number() const
{
    // indexOf gives -1 for a screen that is not in the list; it then counts as the first screen,
    // 0.
    return std::max(0, QGuiApplication::screens().indexOf(screen()));
}
