#pragma once

#include "tools/modulation/demod_row_engine.h"

#include "toolkit/component_entry.h"

#include <QVector>
#include <QWidget>

#include <array>

class mod_pm_demod_process_form;

// The PM demodulation page of the Modulation section: the two demodulators
// in series that demodulate a phase-modulated signal, as two blocks over a
// block picture. The user sets each one's harmonic, phase, filter slope,
// time constant and sync and starts auto phase and auto filter; the sources
// and the frequency are shown. The time-constant display type chosen here
// is announced (tc_display_mode_signal) for the demodulator rows to follow.
class mod_pm_demod_process : public QWidget
{
    Q_OBJECT

public:
    // Nine columns of three rows (entry 3c + r; the columns are
    // demod_row_engine's kinds, column 0 the row-present flag). The form has
    // widgets for rows 0 and 1 only.
    struct panel_description {
        std::array<component_entry, 27> entries;
        int demodulator_count = modulation_demodulators::addressable;
    };

    mod_pm_demod_process(QWidget *parent, const panel_description &description, unsigned channel);
    ~mod_pm_demod_process() override;

    void set_modulation_channel(unsigned channel);
    void set_demod_channels(const QVector<quint16> &demodulators);
    // Kinds 1..8 of demod_row_engine for row 0 or 1.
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
    void time_constant_combobox_handle_slot(int index);

private:
    void update_blocks();
    void connect_row_controls();
    void load_help_notes();
    void send(const QString &text);

    mod_pm_demod_process_form *form;
    panel_description description;
    demod_row_engine rows;
};
