#pragma once

#include "link/app_config_signal_info_t.h"
#include "toolkit/collapsible_panel.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class modem_manager_form;
class modem_ui_manager;

// The modulation tool window: the Generation and the Modulation section side
// by side, each folding to a strip, and the CH-1 / CH-2 buttons that pick
// the modulation channel every panel shows and edits. Its model builds the
// panels on every instrument connect; the window refreshes them on the
// display app's tick while docked in a tab, carries settings-page events to
// the model and passes every panel's command text out. It reaches the link
// only through its display app (modem_display_app).
class modem_manager : public QWidget
{
    Q_OBJECT

public:
    explicit modem_manager(QWidget *parent);
    ~modem_manager() override;

    // The display app's 100 ms step: refreshes the panels while the window
    // is docked in a tab and built. The first step after the instrument's
    // first report since the rebuild shows the channel's values at once.
    void refresh_tick();

    modem_ui_manager *model() const;

signals:
    void to_app_config_command_signal(QString command);
    void control_status_parameter_flush_signal_send();

public slots:
    void interface_rebuild_slot(QString string_data);
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> set_value);
    void scrollarea_widget_handle_slot(bool);
    void control_status_parameter_flush_slot();
    void config_command_slot(QString command);
    void function_tab_button_handle_slot(bool);

private:
    void build_panels();
    void connect_panel_commands();
    // The channel switch: every panel shows channel c, and its values once
    // the instrument has reported since the rebuild.
    void show_channel(quint16 c);
    QList<QAbstractButton *> channel_buttons() const;

    modem_manager_form *ui;
    QPointer<modem_ui_manager> ui_manager;
    bool interface_built = false;
    // The panels were refreshed since the last rebuild: the window was shown
    // for this instrument, so the store holds what it reported.
    bool refreshed_since_rebuild = false;
    // The shown channel's values went up after this instrument's first
    // report; until then the store holds an earlier instrument's values, and
    // the panels show none of them.
    bool channel_values_shown = false;
    quint16 current_channel = 0;
    std::array<collapsible_panel, 2> section_records{};
};
