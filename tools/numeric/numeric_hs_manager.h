#pragma once

#include "tools/numeric/numeric_hs_manager_form.h"
#include "tools/numeric/numeric_monitor_model.h"

#include "lockin/measure_batch_intake.h"

#include "model/device_state_store.h"
#include "model/measurement_records.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <optional>

// The numeric monitor window: read-out tiles of chosen quantities (R, X, Y
// and phase of the demodulators, noise, oscillator frequencies, AUX inputs)
// picked from a signal tree. Each rebuild lays the default tiles; the
// window tick shows one record, picked as the records arrived, at least
// 0.1 s of instrument time after the one shown before, while the window is
// docked. The window reaches the link only through its display app
// (numeric_display_app).
class numeric_hs_manager : public QWidget
{
    Q_OBJECT

public:
    explicit numeric_hs_manager(QWidget *parent);
    ~numeric_hs_manager() override;

    // Demodulator records handed in by the app: each takes its part in the
    // pick at once and the batch is let go, so the window holds one record
    // for its tick however many come.
    void append_records(const app_measure_batch_ptr &batch);
    void append_records(const QVector<rxy_measure_info_t> &records);
    // The window tick: while docked and built, the picked record goes to the
    // tile update (queued); otherwise the pick since the last tick is dropped.
    void display_step();
    // The pick among `buffer`, then the set frequency of each oscillator that
    // runs on its internal reference in place of the streamed one.
    bool newest_record(const QVector<rxy_measure_info_t> &buffer, rxy_measure_info_t &out);

    bool is_built() const { return built; }
    // The record picked for the next tick, before the set frequencies go in.
    std::optional<rxy_measure_info_t> record_for_tick() const { return model.waiting_pick(); }
    // Quantity codes of the tiles in display order.
    QVector<int> tile_codes() const;
    numeric_unit_t *last_unit() const { return model.last_unit(); }

signals:
    void monitor_numeric_display_data_sned(rxy_measure_info_t record);

public slots:
    void interface_rebuild_slot(QString string_data);
    void tree_list_select_slot(QMap<QString, QStringList> result);
    void tree_list_canncel_slot(QMap<QString, QStringList> result);
    void lock_in_numeric_monitor_dynamic_display_handle_slot(rxy_measure_info_t data_pool_configure);
    void lock_in_numeric_monitor_close_button_handle_slot();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Re-lays the tiles of a built window.
    void relayout_units();

private:
    void numeric_style_init(int theme);
    void lay_default_units(qint16 input_count);
    void layout_units();
    void add_unit(int quantity_code);
    int input_source(int input) const;
    void tile_inputs(const rxy_measure_info_t &record, QVector<double> &values, QVector<bool> &current_flags) const;
    // Puts the set frequency in place of the streamed one for each
    // oscillator that runs on its internal reference.
    void use_set_frequencies(rxy_measure_info_t &record) const;

    numeric_hs_manager_form *form;
    device_state_store store;
    numeric_monitor_model model;
    bool built = false;
};
