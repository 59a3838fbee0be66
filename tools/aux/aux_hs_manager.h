#pragma once

#include "tools/aux/aux_hs_manager_form.h"
#include "tools/aux/aux_interface_builder.h"

#include "link/app_config_signal_info_t.h"
#include "model/measurement_records.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

// The AUX in/out tool window: the AUX input column beside the AUX and CH
// output panels. It rebuilds the panels for every new instrument
// description, and while docked pushes the newest record of the parameter
// store into them: AUX input voltages, the outputs' settings as read back and
// the measured values of their sources. It reaches the link only through its
// display app (aux_display_app).
class aux_hs_manager : public QWidget
{
    Q_OBJECT

public:
    explicit aux_hs_manager(QWidget *parent);
    ~aux_hs_manager() override;

    bool is_built() const { return built; }
    const aux_interface_builder &interface_builder() const { return builder; }

signals:
    void to_app_config_command_signal(QString command);
    void aux_input_value_display_flush_signal_send(double display, ushort channel);
    void aux_output_value_display_flush_signal_send(double display, ushort channel);
    void ch_output_value_display_flush_signal_send(double display, ushort channel);

public slots:
    void interface_rebuild_slot(QString string_data);
    // Kind 1 saves the settings pages under the user in the text, kind 2
    // loads that user's pages; other kinds are ignored.
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> set_value);
    // The window tick: pushes values when docked, built and the store holds
    // a record not pushed yet.
    void interface_update_slot();
    void aux_input_value_display_slot(double display, ushort channel);
    void aux_output_value_display_slot(double display, ushort channel);
    void ch_output_value_display_slot(double display, ushort channel);

private:
    bool latest_record_changed();

    aux_hs_manager_form form;
    aux_interface_builder builder;
    bool built = false;
    rxy_measure_info_t latest_record{};
    // Time stamp of the record pushed last; the all-zero record before any
    // data counts as pushed.
    quint64 last_time_stamp = 0;
};
