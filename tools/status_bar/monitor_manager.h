#pragma once

#include "tools/status_bar/monitor_manager_form.h"
#include "tools/status_bar/monitor_ui_manager.h"

#include "link/app_config_signal_info_t.h"
#include "model/device_state_store.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>

// The status bar along the bottom of the tool-window area: the off button,
// the connected model, the API command log, and the PLL, overload and COM
// lights. It watches the parameter store, logs the command texts the tool
// windows send, and shows the packet parser's loss state and whether a
// recording is going; it sends nothing to the instrument.
class monitor_manager : public QWidget
{
    Q_OBJECT

public:
    // The API log keeps this many of the newest lines.
    static constexpr int api_log_line_limit = 100000;

    // parent: the main window, also the parent of every API log dialog.
    explicit monitor_manager(QWidget *parent);
    ~monitor_manager() override;

    // Reads the overload and PLL states and signals those that changed.
    void status_poll();
    // One time-stamped line per command text: "[yyyy-MM-dd,hh:mm:ss]   text".
    void api_log_line_append(const QString &command);
    // A new API log dialog over the parent, holding the lines stored now.
    void api_log_show();
    const QStringList &api_log_lines() const { return api_lines; }

signals:
    void device_disconnect_signal_send();
    void status_display_signal_send(bool set_value, monitor_ui_manager::status_display_type display_type);
    void status_display_pll_signal_send(bool set_value, int source,
                                        monitor_ui_manager::status_display_type display_type);

public slots:
    void interface_rebuild_slot(QString string_data);
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> set_value);
    void on_off_button_clicked();
    void on_com_flag_clear_button_clicked();
    void on_apl_log_button_clicked();
    void device_name_set_slot(QString name);
    void status_bar_status_display_slot(bool set_value, monitor_ui_manager::status_display_type display_type);
    void status_bar_pll_status_display_slot(bool set_value, int source,
                                            monitor_ui_manager::status_display_type display_type);
    // The recorder has a recording going (true) or none.
    void record_state_slot(bool recording);
    // The last loss the instrument reported, in one sentence; the COM light's
    // tool tip tells it below its help note.
    void com_light_loss_slot(QString summary);

private:
    struct oscillator_state {
        bool locked = false;
        int reference_mode = 0;
    };

    void load_help_notes();
    void poll_overload(int code, int channel, monitor_ui_manager::status_display_type indicator);
    void poll_oscillator(int oscillator);
    bool has_second_oscillator() const;
    QWidget *overload_light(monitor_ui_manager::status_display_type indicator) const;

    monitor_manager_form *form;
    QPointer<QWidget> dialog_parent;
    monitor_ui_manager model;
    device_state_store store;
    QStringList api_lines;
    // The COM light's help note, without the loss told below it.
    QString communication_note;
    std::array<bool, 4> overloads{};
    std::array<oscillator_state, 2> oscillators{};
    // Runs while a loss that ended within one tick is still shown, for one
    // tick more, as a loss that spans two ticks shows.
    QTimer loss_shown_timer;
};
