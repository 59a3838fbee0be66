#pragma once

#include "tools/oscilloscope/scope_measurements.h"

#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "toolkit/chart_context.h"
#include "toolkit/chart_cursors.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <optional>

class QCPGraph;
class QWidget;
class osci_menu;

// The oscilloscope window's model: its copy of the instrument description,
// its handle on the parameter store (the oscilloscope group and the signal
// inputs' source settings), the side panel it builds from the description,
// the settings page "oscillsocpe", and the capture computations: trigger
// window and time axis, measurements and cursor read-out.
class oscilloscope_ui_manager : public QObject
{
    Q_OBJECT

public:
    explicit oscilloscope_ui_manager(QObject *parent);

    // Takes a copy of the process-wide description; true when it offers
    // trigger sources, the condition for a panel.
    bool description_update();
    const instrument_description &description() const { return description_copy; }

    // The side panel: made from the description inside the container (and
    // its layout), scheduled for deletion, its page switched.
    void osci_menu_create(QWidget *container);
    void osci_menu_destroy();
    osci_menu *menu() const;
    void osci_menu_page_switch(int page);
    // Offers the store's values to the panel's read-back.
    void osci_menu_status_flush();
    void measure_values_show(QList<QPair<QVariant, QString>> values);
    void save_path_show(const QString &path);
    // The "New Measurement" picker over the dialog parent (none without one).
    void measure_menu_open(QWidget *dialog_parent);

    // The oscilloscope group of the store (channel 0).
    int scope_value(int code) const;
    double trigger_level() const;
    void set_scope_value(int code, int value);
    void set_trigger_level(double level);

    // Whether measurements are in amperes: the stored source is signal input
    // 1 (or 2 on instruments with two) set to a current input.
    bool measurements_in_amperes() const;
    static void graph_units_update(bool current, QCPGraph *graph);

    // The sample interval and rate of a rate divider; nothing without a valid rate.
    std::optional<double> sample_interval(int divider) const;
    std::optional<double> sample_rate(int divider) const;
    // One measurement per tile, newest tile first, over the whole capture.
    scope_measurements::measurement_list scope_measure_compute(int divider, int edge, bool current,
                                                               const QVector<double> &capture) const;
    // Cuts the displayed half capture around the software trigger, draws it
    // as graph 0 on its time axis and auto-ranges.
    static void trigger_window_extract(const QVector<double> &capture, double level, int length, double dt, int edge,
                                       chart_context *context);
    static void cursor_readout_update(bool current, int cursor_type, const chart_cursors &cursors,
                                      cursor_readout &readout);

    // The settings page of a user: saved from the store; loaded into the
    // panel, giving the commands to send (empty without a panel).
    bool scope_page_save(const QString &user) const;
    QString scope_page_load(const QString &user);

public slots:
    void new_create_measure_monitor_slot(int measure_mode);

private:
    device_state_store store;
    QPointer<osci_menu> panel;
    instrument_description description_copy;
};
