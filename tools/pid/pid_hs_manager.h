#pragma once

#include "tools/pid/pid_control_table.h"
#include "tools/pid/pid_hs_manager_form.h"
#include "tools/pid/pid_settings_pages.h"
#include "tools/pid/pid_ui_manager.h"

#include "link/app_config_signal_info_t.h"
#include "toolkit/read_back_filter.h"
#include "toolkit/widget_group.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <array>

class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;

// The PID tool window: sets up one of the instrument's PID controllers at a
// time (the current channel, chosen with the channel buttons) and shows its
// live input and output. Every setting has two widgets, one in the process
// picture and one in the tool bar, that always show the same value. A
// change in either becomes a "*PID" command, is written into the PID group
// of the parameter store at once, and is shown in both. The instrument's
// reports come back through the store: a differing value is shown on its
// sixth report in a row. The window reaches the link only through its
// display app (pid_display_app).
class pid_hs_manager : public QWidget
{
    Q_OBJECT

public:
    explicit pid_hs_manager(QWidget *parent);
    ~pid_hs_manager() override;

    bool is_built() const { return built; }
    quint16 current_channel() const { return channel; }

    // Saves the settings page of every PID channel for the user, from the
    // store. Until the instrument has reported its settings after the last
    // rebuild, the store holds nothing of this instrument: nothing is saved
    // then, nor by an unbuilt window, and the result is false.
    bool save_pages(const QString &user);
    // The commands that apply the user's pages of every PID channel.
    QString load_pages(const QString &user) const;

signals:
    void to_app_config_command_signal(QString command);
    void pid_in_out_display_update_signal_send(double input, double output);
    void pid_control_status_flush_signal_send(ushort channel);

public slots:
    void interface_rebuild_slot(QString string_data);
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> set_value);
    // The periodic update, every 50 ms while docked: every second call
    // shows the live values and reads back the current channel.
    void interface_update_slot();
    void pid_control_status_parameter_flush_slot(ushort pid_channel);
    void pid_in_out_display_slot(double input, double output);

    void on_set_point_value_editingFinished();
    void on_p_value_editingFinished();
    void on_i_value_editingFinished();
    void on_d_value_editingFinished();
    void on_pid_up_limit_integral_value_editingFinished();
    void on_pid_down_limit_integral_value_editingFinished();
    void on_pid_filter_value_editingFinished();
    void on_up_limit_range_value_editingFinished();
    void on_down_limit_range_value_editingFinished();
    void on_pid_center_value_editingFinished();
    void on_pid_output_switch_button_clicked();
    void on_pid_sample_interval_value_combox_currentIndexChanged(int row);
    void on_pid_input_source_combox_currentIndexChanged(int row);
    void channel_button_handle_slot(bool);
    void on_pid_output_switch_button_tab_clicked();
    void on_pid_input_source_combox_tab_currentIndexChanged(int row);
    void on_p_value_tab_editingFinished();
    void on_set_point_value_tab_editingFinished();
    void on_pid_sample_interval_value_combox_tab_currentIndexChanged(int row);
    void on_i_value_tab_editingFinished();
    void on_d_value_tab_editingFinished();
    void on_pid_up_limit_integral_value_tab_editingFinished();
    void on_pid_down_limit_integral_value_tab_editingFinished();
    void on_pid_filter_value_tab_editingFinished();
    void on_up_limit_range_value_tab_editingFinished();
    void on_down_limit_range_value_tab_editingFinished();
    void on_pid_center_value_tab_editingFinished();
    void on_output_source_combox_currentIndexChanged(const QString &name);
    void on_output_source_combox_tab_currentTextChanged(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class copy { process, tool_bar };

    widget_group &group(pid_control control) { return groups[std::size_t(control)]; }
    QLineEdit *edit(pid_control control, copy which) const;
    QComboBox *combo(pid_control control, copy which) const;
    QPushButton *enable_switch(copy which) const;

    void edit_finished(pid_control control, copy which);
    void row_chosen(pid_control control, int row);
    void output_source_chosen(const QString &name);
    void output_switch_toggle();
    void send(pid_control control, double value);

    // Shows a value on both copies without a signal and makes it the
    // group's shown value; false for an option index without a row.
    bool show_value(pid_control control, double value);
    void full_refresh(quint16 pid_channel);
    void read_back(pid_control control, quint16 pid_channel);
    void fill_source_lists();
    void show_channel_buttons();
    void select_channel_button();
    void show_live_value(double value, int kind, QLabel *label);

    void side_menu_init();
    void load_help_notes();

    pid_hs_manager_form *form;
    pid_ui_manager model;
    pid_settings_pages pages{model};
    std::array<widget_group, pid_control_count> groups{};
    read_back_filter filter;
    bool built = false;
    quint16 channel = 0;
    int input_kind = pid_ui_manager::voltage;
    int output_kind = pid_ui_manager::voltage;
    int update_phase = 0;
    bool side_menu_open = true;
    QPushButton *menu_handle = nullptr;
    QPushButton *edge_handle = nullptr;
};
