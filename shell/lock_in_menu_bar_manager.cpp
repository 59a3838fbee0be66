/*
 * Ties the row of menu buttons to the windows and signals behind them. Function buttons are
 * relayed as signals, while the connect, about and firmware windows are opened here. Connect
 * results come in through slots, pass through the connect dialog and end as identity strings in
 * the store, which the about and firmware windows read when they open. The dialog is built on
 * first use and then kept. The button row is laid out from the instrument description, so that
 * description has to be in place before the layout slot runs.
 */
#include "shell/lock_in_menu_bar_manager.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QUrl>

#include "model/instrument_description.h"
#include "shell/about_window.h"
#include "shell/connect_resources.h"
#include "shell/device_connect_dialog.h"
#include "shell/lock_in_menu_bar_manager_form.h"
#include "shell/maker_website.h"
#include "shell/update_upgrade_window.h"
#include "toolkit/button_event_filter.h"
#include "toolkit/lock_in_component_tools.h"

namespace {

// Identity strings of the parameter store.
constexpr int identity_model = 0;
constexpr int identity_version = 1;
constexpr int identity_serial = 2;
constexpr int identity_interface = 3;

// Horizontal distance in pixels from one button's left edge to the next: config at 0, device at
// 80, the first function button at 160.
constexpr int button_step = 80;

const char help_menu_style[] =
    "QMenu {    background-color: white;}QMenu::item {    color: rgb(60, 60, 60);    padding: 4px 20px;}"
    "QMenu::item:selected {    background-color: rgb(200, 200, 200);}"
    "QMenu::item:disabled {    color: rgb(150, 150, 150);}QMenu::indicator {width: 1px; height: 1px;}";

const char help_menu_part_style[] =
    "QToolButton::menu-button{width: 0px; border: none;}QToolButton::menu-arrow{image: none;}";

// menu_icon(3, true) gives ":/function_menu/icon/function_menu/3_hover.png"; with false the suffix
// is empty and the file is 3.png.
QString menu_icon(int number, bool hover)
{
    return QStringLiteral(":/function_menu/icon/function_menu/%1%2.png")
        .arg(number)
        .arg(hover ? QStringLiteral("_hover") : QString());
}

} // namespace

// The order matters: setup_ui makes the buttons that the later steps dereference, and
// build_help_menu makes the actions that connect_buttons wires up.
lock_in_menu_bar_manager::lock_in_menu_bar_manager(QWidget *parent)
    : QWidget(parent), ui(new lock_in_menu_bar_manager_form)
{
    init_connect_resources();
    ui->setup_ui(this);
    install_hover_images();
    build_help_menu();
    connect_buttons();
}

lock_in_menu_bar_manager::~lock_in_menu_bar_manager()
{
    // The dialog was built on the top-level window, not on this widget, so it has to be released
    // separately. deleteLater leaves the deletion to the event loop, in case one of the dialog's
    // own signals is still being handled.
    if (connect_dialog)
        connect_dialog->deleteLater();
    delete ui;
}

device_connect_dialog *lock_in_menu_bar_manager::connect_dialog_window()
{
    // The flag, not the pointer, decides whether to build. It is set before the constructor runs
    // and is not reset in this class's code here, so a nested call cannot build a second dialog,
    // and one that has gone is not replaced. The slots below therefore test the result for null.
    if (connect_dialog_built)
        return connect_dialog;
    connect_dialog_built = true;
    connect_dialog = new device_connect_dialog(window());
    // The address comes first and the link type second here, the reverse of device_connect_slot's
    // parameters.
    connect(connect_dialog, &device_connect_dialog::device_window_connect_send, this,
            [this](QString address, uchar link_type) { emit comm_connect_signal(address, link_type); });
    connect(connect_dialog, &device_connect_dialog::device_window_connect_taken_send, this,
            &lock_in_menu_bar_manager::comm_connect_taken_signal);
    connect(connect_dialog, &device_connect_dialog::device_window_connect_declined_send, this,
            &lock_in_menu_bar_manager::comm_connect_declined_signal);
    connect(connect_dialog, &device_connect_dialog::device_window_connect_state_text_send, this,
            &lock_in_menu_bar_manager::comm_connect_state_text_signal);
    // The instrument is gone: no window may show its identity any more.
    connect(connect_dialog, &device_connect_dialog::device_window_disconnet_send, this, [this]() {
        // The identity is cleared before comm_disconnect_signal goes out, so a directly connected
        // receiver that reads the store already finds no instrument.
        device_connect_fail_slot();
        if (update_window)
            update_window->set_upgrade_status(update_upgrade_window::status_disconnected);
        emit comm_disconnect_signal();
    });
    return connect_dialog;
}

update_upgrade_window *lock_in_menu_bar_manager::update_upgrade_dialog() const
{
    return update_window;
}

// The list order is not the order on screen, which lock_in_menu_layout_slot sets. An index into
// this list says nothing about a button's position.
QList<QToolButton *> lock_in_menu_bar_manager::menu_bar_buttons() const
{
    return {ui->config_tool_Button,  ui->help_tool_button,    ui->device_tool_button,    ui->lock_in_tool_button,
            ui->scope_tool_button,   ui->numeric_tool_button, ui->sweeper_tool_button,   ui->pid_tool_button,
            ui->fft_tool_button,     ui->plotter_tool_function, ui->aux_tool_button,     ui->modem_tool_button,
            ui->spectrum_tool_button};
}

void lock_in_menu_bar_manager::install_hover_images()
{
    // The number selects the picture file, not the place in the row. The fft and spectrum buttons
    // share picture 9.
    const struct {
        QToolButton *button;
        int number;
    } images[] = {
        {ui->config_tool_Button, 1},  {ui->help_tool_button, 11},     {ui->device_tool_button, 2},
        {ui->lock_in_tool_button, 3}, {ui->plotter_tool_function, 4}, {ui->numeric_tool_button, 5},
        {ui->sweeper_tool_button, 6}, {ui->pid_tool_button, 7},       {ui->scope_tool_button, 8},
        {ui->fft_tool_button, 9},     {ui->aux_tool_button, 10},      {ui->modem_tool_button, 15},
        {ui->spectrum_tool_button, 9},
    };
    for (const auto &image : images) {
        auto *filter = new button_event_filter(image.button, menu_icon(image.number, false), menu_icon(image.number, true));
        image.button->installEventFilter(filter);
    }
}

void lock_in_menu_bar_manager::build_help_menu()
{
    help_menu = new QMenu(this);
    QFont font(QStringLiteral("Microsoft New Tai Lue"));
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    help_menu->setFont(font);
    help_menu->setStyleSheet(QString::fromLatin1(help_menu_style));
    website_action = help_menu->addAction(tr("KTX Instruments Website"));
    update_firmware_action = help_menu->addAction(tr("Update Firmware"));
    about_action = help_menu->addAction(tr("About"));
    // setMenu does not take ownership; the menu stays a child of this widget.
    ui->help_tool_button->setMenu(help_menu);
    // In this mode a click on the main part of the button still emits clicked, which
    // connect_buttons ties to showMenu.
    ui->help_tool_button->setPopupMode(QToolButton::MenuButtonPopup);
    // The split menu part would be drawn by the platform style as a framed arrow
    // box over the flat button's right edge; a click anywhere on the button opens
    // the menu, so the part gets no room and no arrow.
    ui->help_tool_button->setStyleSheet(ui->help_tool_button->styleSheet() +
                                        QLatin1String(help_menu_part_style));
}

void lock_in_menu_bar_manager::connect_buttons()
{
    connect(ui->help_tool_button, &QToolButton::clicked, ui->help_tool_button, &QToolButton::showMenu);
    // The first click builds the dialog and later clicks show the same one. The instrument list is
    // asked for again on each click.
    connect(ui->config_tool_Button, &QToolButton::clicked, this, [this]() {
        lock_in_component_tools::show_centered(connect_dialog_window(), window());
        emit device_list_request_signal();
    });
    connect(website_action, &QAction::triggered, this,
            []() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(maker_website_url))); });
    connect(about_action, &QAction::triggered, this, &lock_in_menu_bar_manager::open_about_window);
    connect(update_firmware_action, &QAction::triggered, this, &lock_in_menu_bar_manager::open_update_window);

    // Config and help are left out because they are handled above. The signals take no argument,
    // so the checked state that clicked carries is dropped.
    const struct {
        QToolButton *button;
        void (lock_in_menu_bar_manager::*signal)();
    } relays[] = {
        {ui->device_tool_button, &lock_in_menu_bar_manager::device_info_app_open_signal},
        {ui->lock_in_tool_button, &lock_in_menu_bar_manager::lock_in_app_open_signal},
        {ui->plotter_tool_function, &lock_in_menu_bar_manager::plotter_app_open_signal},
        {ui->numeric_tool_button, &lock_in_menu_bar_manager::numeric_app_open_signal},
        {ui->sweeper_tool_button, &lock_in_menu_bar_manager::sweeper_app_open_signal},
        {ui->pid_tool_button, &lock_in_menu_bar_manager::pid_app_open_signal},
        {ui->scope_tool_button, &lock_in_menu_bar_manager::scope_app_open_signal},
        {ui->fft_tool_button, &lock_in_menu_bar_manager::fft_app_open_signal},
        {ui->aux_tool_button, &lock_in_menu_bar_manager::aux_app_open_signal},
        {ui->modem_tool_button, &lock_in_menu_bar_manager::modem_app_open_signal},
        {ui->spectrum_tool_button, &lock_in_menu_bar_manager::spectrum_app_open_signal},
    };
    for (const auto &relay : relays)
        connect(relay.button, &QToolButton::clicked, this, relay.signal);
}

void lock_in_menu_bar_manager::open_about_window()
{
    auto *about = new about_window(window());
    lock_in_component_tools::show_centered(about, window());
    QString model = store.get_device_string(identity_model);
    // The fallback is the same text that device_connect_fail_slot stores, so the window reads
    // alike before a first connect and after a disconnect.
    if (model.isEmpty())
        model = QStringLiteral("No Instrument");
    about->set_instrument_name(model);
}

// The dialog is the context of its relays, so they end with it.
void lock_in_menu_bar_manager::open_update_window()
{
    const QString version = store.get_device_string(identity_version);
    const QString serial = store.get_device_string(identity_serial);
    // The member follows the window opened last, so progress and refusals reported later go to
    // that one. Version and serial are passed as they stood at opening.
    update_window = new update_upgrade_window(window());
    connect(update_window, &update_upgrade_window::update_data_start_signal_send, update_window,
            [this](const QByteArray &image) { emit update_data_signal(image); });
    connect(update_window, &update_upgrade_window::update_data_stop_signal_send, update_window,
            [this]() { emit update_stop_signal(); });
    connect(update_window, &update_upgrade_window::update_data_done_signal_send, update_window,
            [this]() { emit update_reset_signal(); });
    update_window->set_device_information(version, serial);
    lock_in_component_tools::show_centered(update_window, window());
}

// -1: the instrument reported a failed burn or an overload of the burn data.
void lock_in_menu_bar_manager::update_upgrade_status_update_slot(int set_value)
{
    // Progress that arrives while no update window exists is dropped.
    if (!update_window)
        return;
    // The failure code is handled first and returns, so -1 is not passed on as a progress value.
    if (set_value == -1) {
        update_window->set_upgrade_status(update_upgrade_window::status_failed);
        return;
    }
    // A true result from set_upgrade_progress is taken as the end of the update and switches the
    // window to its finished status.
    if (update_window->set_upgrade_progress(set_value))
        update_window->set_upgrade_status(update_upgrade_window::status_finished);
}

void lock_in_menu_bar_manager::update_upgrade_refused_slot(bool link_open)
{
    // A refusal with the link open is shown as busy; without a link it is shown as a missing
    // connection.
    if (update_window)
        update_window->set_upgrade_status(link_open ? update_upgrade_window::status_refused_busy
                                                    : update_upgrade_window::status_refused_no_link);
}

// One box at a time: a second report while it is open says nothing new.
void lock_in_menu_bar_manager::streams_not_restored_slot()
{
    if (streams_box)
        return;
    streams_box = new QMessageBox(QMessageBox::Warning, tr("Instrument Data"),
                                  tr("The instrument did not send its data again after the reset or the firmware "
                                     "update, so the values shown may be out of date. Please disconnect and connect "
                                     "the instrument again."),
                                  QMessageBox::Ok, window());
    // Closing the box deletes it, and this slot does not reset streams_box, so the guard above
    // relies on a pointer that clears itself along with its object.
    streams_box->setAttribute(Qt::WA_DeleteOnClose);
    // open returns at once, unlike exec, so the slot does not hold up the sender while the box
    // waits for its answer.
    streams_box->open();
}

// The sheet is read from the resources on each call and replaces the widget's previous one. Child
// widgets inherit it.
void lock_in_menu_bar_manager::style_sheet_apply(bool dark, QWidget *widget)
{
    if (!widget)
        return;
    widget->setStyleSheet(lock_in_component_tools::read_text_file(
        dark ? QStringLiteral(":/qss/qss/menu_interface_dark_style.qss")
             : QStringLiteral(":/qss/qss/menu_interface_light_style.qss")));
}

// Values other than the two states change nothing.
void lock_in_menu_bar_manager::menu_bar_state_set(int state)
{
    switch (state) {
    case state_no_instrument:
        ui->config_tool_Button->move(0, 0);
        // With the tool bar hidden, help moves up next to config at x = 80.
        ui->help_tool_button->move(button_step, 0);
        ui->new_function_tool_bar->hide();
        update_firmware_action->setEnabled(false);
        break;
    // Help is not moved here: its place depends on how many function buttons are shown, which
    // lock_in_menu_layout_slot works out.
    case state_connected:
        ui->config_tool_Button->move(0, 0);
        ui->new_function_tool_bar->move(0, 0);
        ui->new_function_tool_bar->show();
        update_firmware_action->setEnabled(true);
        break;
    default:
        break;
    }
}

// The string argument is unused. The layout works from one local copy of the description, so every
// test below sees the same values.
void lock_in_menu_bar_manager::lock_in_menu_layout_slot(QString)
{
    const instrument_description description = instrument_description_copy(instrument_description_instance());
    ui->device_tool_button->move(button_step, 0);
    ui->device_tool_button->show();
    // The table order is the left-to-right order on screen. Scope and fft test the same trigger
    // source list, so they appear and disappear together.
    const struct {
        QToolButton *button;
        bool shown;
    } layout[] = {
        {ui->lock_in_tool_button, !description.lock_in.signal_inputs.isEmpty()},
        {ui->plotter_tool_function, !description.plotter_wave_sources.isEmpty()},
        {ui->numeric_tool_button, !description.lock_in.demodulators.isEmpty()},
        {ui->sweeper_tool_button, !description.sweeper.sweep_source.isEmpty()},
        {ui->pid_tool_button, description.pid.channels != 0},
        {ui->scope_tool_button, !description.scope.trigger_source.isEmpty()},
        {ui->fft_tool_button, !description.scope.trigger_source.isEmpty()},
        {ui->aux_tool_button, description.aux.channels != 0},
        {ui->modem_tool_button, !description.modulation_channels.isEmpty()},
        {ui->spectrum_tool_button, !description.spectrum.wave_source.isEmpty()},
    };
    // The first two places belong to config and device. If only lock-in, numeric and aux are
    // shown, they land at 160, 240 and 320, and help at 400.
    int x = 2 * button_step;
    for (const auto &entry : layout) {
        entry.button->setVisible(entry.shown);
        // A hidden button does not advance x, so the row closes up without a gap.
        if (!entry.shown)
            continue;
        entry.button->move(x, 0);
        x += button_step;
    }
    // Tool-bar and bar coordinates agree: the connected state puts the tool bar at (0, 0).
    ui->help_tool_button->move(x, 0);
}

// A request refused changes no card: only one taken marks the cards of its address.
void lock_in_menu_bar_manager::device_connect_slot(ushort comm_mode, QString set_value)
{
    // The dialog is built even if the address turns out to be empty; an empty address then makes
    // no request.
    device_connect_dialog *dialog = connect_dialog_window();
    if (!set_value.isEmpty() && dialog)
        dialog->connect_request(comm_mode, set_value);
}

// The stored identity is not cleared here. That happens in the handler of the dialog's disconnect
// signal, connected in connect_dialog_window.
void lock_in_menu_bar_manager::device_disconnect_slot()
{
    if (device_connect_dialog *dialog = connect_dialog_window())
        dialog->device_disconnect();
}

void lock_in_menu_bar_manager::device_link_lost_slot()
{
    if (device_connect_dialog *dialog = connect_dialog_window())
        dialog->link_lost();
}

void lock_in_menu_bar_manager::device_description_unreadable_slot()
{
    if (device_connect_dialog *dialog = connect_dialog_window())
        dialog->description_unreadable();
}

void lock_in_menu_bar_manager::device_connect_process_slot(uchar set_value, QString information_value)
{
    device_connect_dialog *dialog = connect_dialog_window();
    if (!dialog)
        return;
    // Read before connect_process, so the interface stored below is the link that was current when
    // the result came in, whatever that call changes in the dialog.
    const int link_type = dialog->current_link_type();
    const QStringList identity = dialog->connect_process(set_value, information_value);
    // Exactly three strings mean success: version, serial and model, in that order. A list of
    // another length clears the stored identity and sends no success signal.
    if (identity.size() != 3) {
        device_connect_fail_slot();
        return;
    }
    store.set_device_string(identity.at(0), identity_version);
    store.set_device_string(identity.at(1), identity_serial);
    store.set_device_string(identity.at(2), identity_model);
    // 0 is the same value as link_usb of the instrument cards; any other value is stored as
    // Ethernet.
    store.set_device_string(link_type == 0 ? QStringLiteral("USB2.0") : QStringLiteral("ETHERNET"), identity_interface);
    // Sent last, so a directly connected receiver that reads the store finds the new identity
    // complete.
    emit comm_connect_success_signal(identity.at(2));
}

// Serves both a failed connect and a disconnect. The model gets a readable text instead of an
// empty string; the other three are emptied.
void lock_in_menu_bar_manager::device_connect_fail_slot()
{
    store.set_device_string(QString(), identity_version);
    store.set_device_string(QString(), identity_serial);
    store.set_device_string(QStringLiteral("No Instrument"), identity_model);
    store.set_device_string(QString(), identity_interface);
}

// An empty list: the last instrument has gone.
void lock_in_menu_bar_manager::device_infomation_update_slot(QList<QStringList> set_value)
{
    // A list that arrives before the connect window was first opened builds the dialog without
    // showing it here, so the entries are passed on rather than dropped.
    if (device_connect_dialog *dialog = connect_dialog_window())
        dialog->device_list_update(set_value);
}
