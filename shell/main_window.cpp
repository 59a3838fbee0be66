#include "shell/main_window.h"

#include "shell/display_application_manager.h"
#include "shell/frameless_helper.h"
#include "shell/main_window_form.h"
#include "shell/shell_resources.h"
#include "shell/system_initializations.h"
#include "toolkit/lock_in_component_tools.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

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

main_window::main_window(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<main_window_form>())
{
    init_shell_resources();
    ui->setup_ui(this);
    system_init = new system_initializations(this);
    main_window_style_set(0);
    frameless_window_init();
    framework_windows_init();
    // Last, once every connection exists.
    system_init->start_threads();
}

main_window::~main_window() = default;

system_initializations *main_window::initializations() const
{
    return system_init;
}

void main_window::main_window_style_set(int mode)
{
    if (mode == 0 || mode == 1)
        setStyleSheet(lock_in_component_tools::read_text_file(QString::fromLatin1(light_style_sheet)));
    else
        setStyleSheet(QString());
}

void main_window::frameless_window_init()
{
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
    for (QPushButton *button : {ui->window_min_button, ui->window_max_button, ui->window_close_button})
        helper->addExcludeItem(button);
    ui->window_max_button->setIcon(QIcon(QString::fromLatin1(maximize_icon)));
}

void main_window::signal_connect_init()
{
    connect(ui->window_min_button, &QPushButton::clicked, helper, &frameless_helper::triggerMinimizeButtonAction);
    connect(ui->window_max_button, &QPushButton::clicked, helper, &frameless_helper::triggerMaximizeButtonAction);
    connect(ui->window_close_button, &QPushButton::clicked, helper, &frameless_helper::triggerCloseButtonAction);
    connect(helper, &frameless_helper::maximizedChanged, this, &main_window::update_maxminbutton_icon_slot);
}

void main_window::framework_windows_init()
{
    ui->function_work_space_windows_widget->insertWidget(tool_window_page, system_init->display_manager());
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
    if (ui->function_work_space_windows_widget->currentIndex() != tool_window_page)
        return;
    ui->function_work_space_windows_widget->setCurrentIndex(instrument_page);
    system_init->display_manager()->close_all_function_windows();
}

void main_window::framework_windows_display_slot(QString set_value)
{
    Q_UNUSED(set_value);
    if (ui->function_work_space_windows_widget->currentIndex() != instrument_page)
        return;
    ui->function_work_space_windows_widget->setCurrentIndex(tool_window_page);
    open_startup_windows();
}

// A second reload within the delay leaves two timers; each opens the windows
// once, and opening an open window only brings it to the front.
void main_window::framework_windows_reload_slot()
{
    system_init->display_manager()->close_all_function_windows();
    QTimer::singleShot(reload_delay_ms, this, &main_window::open_startup_windows);
}

bool main_window::eventFilter(QObject *object, QEvent *event)
{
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
        if (press_armed) {
            press_armed = false;
            // A drag out of a snapped position: give the window back the size
            // it had before the snap.
            if (x() != press_x && y() + height() != press_bottom)
                resize(press_width, press_height);
        }
        return true;
    case QEvent::NonClientAreaMouseButtonDblClick:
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
    screen_number = number;
    resize(event->size().width() + 1, event->size().height());
    resize(event->size().width() - 1, event->size().height());
}

void main_window::showEvent(QShowEvent *event)
{
    Q_UNUSED(event);
    if (screen_number != 0 && isMaximized()) {
        resize(width() - 1, height());
        showMaximized();
    }
}

int main_window::current_screen_number() const
{
    return std::max(0, QGuiApplication::screens().indexOf(screen()));
}
