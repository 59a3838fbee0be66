#pragma once

#include "lockin/lock_in_display_hs_manager_form.h"
#include "lockin/lock_in_display_ui_manager.h"

#include "link/app_config_signal_info_t.h"
#include "link/save_sample_t.h"
#include "model/measurement_records.h"
#include "toolkit/collapsible_panel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

#include <array>

class QAbstractButton;

// The lock-in tool window: a strip of thirteen view buttons beside a scroll
// area with six views in a tab widget whose bar is hidden. The all view
// holds every parameter panel in seven collapsible sections; the channel
// view places one demodulator's pages on its block picture; four more views
// hold the oscillator, signal-input, reference-input and signal-output pages.
// Its model fills the containers on every new instrument description. The
// window reaches the link only through its display app (lock_in_interface_app).
class lock_in_display_hs_manager : public QWidget
{
    Q_OBJECT

public:
    // The path of a settings file is taken for its callers and not kept.
    lock_in_display_hs_manager(QWidget *parent, const QString &settings_path);
    ~lock_in_display_hs_manager() override;

    // Demodulator records handed in by the app since the last window tick.
    void append_save_samples(const QVector<rxy_measure_info_t> &records);
    // The window tick, run by the app every 100 ms: refreshes the current
    // view while the window is docked and built, and empties the records.
    void flush_control_status();

    const QVector<rxy_measure_info_t> &records_since_tick() const { return incoming_records; }

signals:
    void to_app_save_sample_data_signal(save_sample_t<rxy_measure_info_t> save);
    void to_app_config_command_signal(QString command);
    void control_status_parameter_flush_signal_send(uint view_kind);

public slots:
    void interface_rebuild_slot(QString string_data);
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> set_value);
    void function_tab_button_handle_slot(bool);
    void all_list_scrollarea_widget_handle_slot(bool);
    void config_command_slot(QString command);

private:
    void lock_in_style_init(int theme);
    void view_buttons_init();
    void section_buttons_init();
    void all_view_init();
    QList<QAbstractButton *> view_button_list() const;

    lock_in_display_hs_manager_form *form;
    lock_in_display_ui_manager model;
    bool built = false;
    QVector<rxy_measure_info_t> incoming_records;
    // The view shown: the position of its button in the strip, 0 to 12.
    quint32 view_kind = 0;
    std::array<collapsible_panel, lock_in_display_hs_manager_form::section_count> section_records{};
};
