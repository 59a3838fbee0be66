#pragma once

#include <QMainWindow>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class frameless_helper;
class lock_in_menu_bar_manager;
class main_windos_widget_manager;
class main_window_form;
class system_initializations;

// The one top-level window: a frameless window with its own 50 px title bar
// (logo, function menu bar, minimise, maximise and close) above a page stack
// whose page 0 is the instrument page and page 1 the tool-window area.
class main_window : public QMainWindow
{
    Q_OBJECT

public:
    // Pages of the stack "function_work_space_windows_widget".
    static constexpr int instrument_page = 0;
    static constexpr int tool_window_page = 1;

    explicit main_window(QWidget *parent = nullptr);
    ~main_window() override;

    system_initializations *initializations() const;
    frameless_helper *frameless() const { return helper; }
    lock_in_menu_bar_manager *menu_bar() const;
    main_windos_widget_manager *page_manager() const { return pages; }
    // Shows the widget with its centre on the centre of this window.
    void show_centered_on_window(QWidget *widget);

public slots:
    void update_maxminbutton_icon_slot(bool state);
    void device_information_display_application_slot();
    void app_open_lock_in_display_application_slot();
    void app_open_numeric_menu_display_slot();
    void app_open_scope_menu_display_slot();
    // Opens nothing: the FFT and the spectrum have slots of their own.
    void app_open_frequency_spectrum_menu_display_slot();
    void app_open_pid_menu_display_slot();
    void app_open_sweeper_menu_display_slot();
    void app_open_plotter_menu_display_slot();
    void app_open_fft_menu_display_slot();
    void app_open_spectrum_menu_display_slot();
    void app_open_aux_menu_display_slot();
    void app_open_modem_menu_display_slot();
    // Back to the instrument page after a disconnect request.
    void main_windows_display_slot();
    // To the tool-window area after a successful connect; the text is not used.
    void framework_windows_display_slot(QString set_value);
    // After a preset load: close every tool window, reopen two after 1000 ms.
    void framework_windows_reload_slot();
    // The instruments found, to the instrument page.
    void instrument_list_windows_display_flush_slot(QList<QStringList> set_value);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void main_window_style_set(int mode);
    void frameless_window_init();
    void title_bar_init();
    void signal_connect_init();
    // The status bar is one of the tool windows, which are built later.
    void status_bar_connect_init();
    void page_manager_init();
    void framework_windows_init();
    void open_function_window(uint index);
    void open_startup_windows();
    int current_screen_number() const;

    std::unique_ptr<main_window_form> ui;
    QPointer<system_initializations> system_init;
    frameless_helper *helper = nullptr;
    main_windos_widget_manager *pages = nullptr;

    // Geometry remembered at a non-client press in the title strip.
    int press_width = 0;
    int press_height = 0;
    int press_x = 0;
    int press_bottom = 0;
    bool press_armed = false;
    int screen_number = 0;
};
