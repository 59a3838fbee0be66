#pragma once

#include "tools/modulation/demod_row_engine.h"
#include "tools/modulation/modulation_notes.h"

#include "toolkit/component_entry.h"

#include <QVector>
#include <QWidget>

#include <optional>

// What the demodulator rows and the PM demodulation page have in common:
// numbered rows of demodulator controls (harmonic, phase, filter slope, time
// constant, sync, auto phase and auto filter, the sources) driven by one
// demod_row_engine, whose commands leave as command_signal.
class demod_rows_panel : public QWidget
{
    Q_OBJECT

public:
    void set_modulation_channel(unsigned channel);
    void set_demod_channels(const QVector<quint16> &demodulators);
    // Kinds 1..8 of demod_row_engine for a row.
    void set_parameter_value(double value, unsigned kind, int row);
    void readback_parameter_value(double value, unsigned kind, int row);

signals:
    void command_signal(QString text);
    void tc_display_mode_signal(ushort type);

public slots:
    void signal_source_combobox_handle_slot(int index);
    void ref_source_combobox_handle_slot(int index);
    void harmonic_edit_handle_slot();
    void phase_edit_handle_slot();
    void slope_combobox_handle_slot(int index);
    void time_constant_edit_handle_slot();
    void sync_button_handle_slot(bool checked);
    void auto_phase_button_handle_slot(bool checked);
    void auto_filter_button_handle_slot(bool checked);

protected:
    explicit demod_rows_panel(QWidget *parent);

    // Once the panel's form is built (the engine finds the row widgets by
    // name): starts the engine, fills the rows and connects the controls of
    // rows 1..`shown_rows` to the slots above.
    void start_rows(component_entry *entries, int demodulator_count, unsigned channel, int shown_rows);
    demod_row_engine &rows() { return *engine; }
    const demod_row_engine &rows() const { return *engine; }

    // Shows which demodulator each row has after a change of channel or demodulators.
    virtual void update_rows() = 0;
    // An auto button that addresses every demodulator at once.
    virtual bool addresses_all(const QObject *button) const;

    // The help-note keys of the controls of rows 1..`shown_rows`.
    void append_row_notes(modulation_notes::tooltip_table &table, int shown_rows) const;
    void send(const QString &text);

private:
    void connect_row(int number);

    std::optional<demod_row_engine> engine;
};
