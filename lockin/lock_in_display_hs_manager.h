#pragma once

#include "lockin/lock_in_display_hs_manager_form.h"
#include "lockin/lock_in_display_ui_manager.h"

#include "lockin/measure_batch_intake.h"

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
class QIODevice;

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
    // Only a recording reads them, so only a recording window holds them
    // (the batch itself, not a copy); otherwise they are let go at once.
    void append_save_samples(const app_measure_batch_ptr &batch);
    void append_save_samples(const QVector<rxy_measure_info_t> &records);
    // The window tick, run by the app every 100 ms: refreshes the current
    // view and takes the records into the recording while the window is
    // docked, built and recording, and empties the records.
    void flush_control_status();
    // The panels of the view are set at once from the parameter store.
    void control_status_parameter_set(uint view_kind);

    // Recording of the demodulator records. A start creates the file (a start
    // while recording is ignored; a file that cannot be created leaves the
    // recording off); a stop first sends the records collected, then closes.
    void set_recording(bool status);
    // The recording step of the window tick.
    void save_sample_step(const QVector<rxy_measure_info_t> &records);
    // Stops a recording as the record button would; the trigger panels show it.
    void stop_recording();
    // The recorder could not write this file and has closed it; true when
    // that ended this window's recording.
    bool save_file_write_failed(const QIODevice *file);
    bool is_recording() const { return save_record.save_enable != 0; }
    // Records collected for the next batch.
    int records_since_batch() const { return save_record.samples.size(); }

    QVector<rxy_measure_info_t> records_since_tick() const { return incoming.held_copy(); }
    const measure_batch_intake<rxy_measure_info_t> &intake() const { return incoming; }

    // The tab of tab_widget that a view kind shows (0 for a kind above 12),
    // and the demodulator of a channel view (kind - 1 for kinds 2 to 8, else 0).
    static int view_tab(uint view_kind);
    static int view_demodulator(uint view_kind);
    // Takes the view kind and sets its panels from the store at once.
    void set_view_kind(uint kind);
    // Marks the window unbuilt and its recording off; a recording in progress
    // is stopped first, so its rows are written and its file closed.
    void clear_built_state();
    // Asks for the read-back refresh of the current view.
    void request_view_flush();
    lock_in_display_ui_manager &ui_manager() { return model; }

signals:
    void to_app_save_sample_data_signal(save_sample_t<rxy_measure_info_t> save);
    void to_app_config_command_signal(QString command);
    void control_status_parameter_flush_signal_send(uint view_kind);
    // A file of the window could not be created: its path and the reason.
    void save_file_create_failed_signal(QString file_path, QString reason);

public slots:
    void interface_rebuild_slot(QString string_data);
    void interface_event_run_slot(QList<QPair<app_event_type_t, QString>> set_value);
    void function_tab_button_handle_slot(bool);
    void all_list_scrollarea_widget_handle_slot(bool);
    // The read-back refresh of the panels of the view.
    void control_status_parameter_flush_slot(uint view_kind);
    void config_command_slot(QString command);
    // The channel view's oscillator page has a new reference mode or source.
    void demod_page_ref_space_fast_update_slot(short channel, int ref_mode, int ref_source);
    // The channel view's demodulator page has a new reference source.
    void demod_page_osc_space_fast_update_slot(short channel, int set_value);
    // The record button of a trigger panel: start (true) or stop recording.
    void save_slot(bool status);

private:
    void lock_in_style_init(int theme);
    void view_buttons_init();
    void section_buttons_init();
    void all_view_init();
    QList<QAbstractButton *> view_button_list() const;
    void build_panels();
    void connect_panels();
    // The reference-input line, then the oscillator line.
    QList<QWidget *> reference_lines() const;
    // The record flag of the store, which the trigger panels show.
    void store_record_state();
    void send_save_record();

    lock_in_display_hs_manager_form *form;
    lock_in_display_ui_manager model;
    bool built = false;
    save_sample_t<rxy_measure_info_t> save_record;
    measure_batch_intake<rxy_measure_info_t> incoming{QStringLiteral("lock-in")};
    // The records of the tick being recorded; its memory serves every tick.
    QVector<rxy_measure_info_t> tick_records;
    // The view shown: the position of its button in the strip, 0 to 12.
    quint32 view_kind = 0;
    std::array<collapsible_panel, lock_in_display_hs_manager_form::section_count> section_records{};
};
