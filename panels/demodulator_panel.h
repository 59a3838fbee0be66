#pragma once

#include "panels/parameter_panel.h"

#include <QList>
#include <QString>
#include <QVector>

class QComboBox;
class QLineEdit;
class QPushButton;

// What the demodulator rows and the demodulator page share: the controls of
// one demodulator (signal and reference source, harmonic, demodulator
// frequency, phase with auto phase, filter slope with auto filter, time
// constant with its display type, sync filter), their commands, their show
// operations and the kinds 0 to 7 of the setters. The rows hold eight
// demodulators, the page one; the modulation lock (kind 8) is each one's own.
class demodulator_panel : public parameter_panel
{
    Q_OBJECT

public:
    // The widgets of one demodulator.
    struct row_widgets {
        QComboBox *signal_source = nullptr;
        QComboBox *reference_source = nullptr;
        QLineEdit *harmonic = nullptr;
        QLineEdit *frequency = nullptr; // display only
        QLineEdit *phase = nullptr;
        QPushButton *auto_phase = nullptr;
        QComboBox *filter_slope = nullptr;
        QPushButton *auto_filter = nullptr;
        QLineEdit *time_constant = nullptr;
        QPushButton *sync = nullptr;

        bool holds(const QObject *widget) const;
    };

    // The demodulators (0-based) that each modulation channel uses, from the
    // instrument description; the lock is applied again with them.
    void set_modulation_demod_channels(const QList<QList<quint16>> &lists);

signals:
    // The user chose another time-constant display type.
    void tc_display_mode_signal(ushort mode);

public slots:
    // The other panel's display type: taken quietly, nothing is emitted.
    void time_constant_type_change_slot(ushort index);
    void signal_source_combobox_handle_slot(QString value);
    void ref_source_combobox_handle_slot(int index);
    void harmonic_edit_handle_slot();
    void phase_edit_handle_slot();
    void slope_combobox_handle_slot(int index);
    void time_constant_edit_handle_slot();
    void sync_button_handle_slot(bool);
    void auto_phase_button_handle_slot(bool);
    void auto_filter_button_handle_slot(bool);
    void on_time_constant_type_combobox_currentIndexChanged(int index);

protected:
    // Columns of the description: a row panel's entry is column x 8 + row,
    // the page's entry is the column.
    enum column {
        presence_column = 0,
        signal_source_column = 1,
        reference_source_column = 2,
        harmonic_column = 3,
        frequency_column = 4,
        phase_column = 5,
        filter_slope_column = 6,
        time_constant_column = 7,
        sync_column = 8,
    };
    // Display types of the time constant, the items of its combobox.
    enum tc_display { time_constant_display = 0, noise_bandwidth_display = 1, minus_3db_bandwidth_display = 2 };

    demodulator_panel(QWidget *parent, const QVector<component_entry> &entries, int channel, const QString &model,
                      bool fixed_first_source);

    // Takes the form's widgets, registers kinds 0 to 7 for every row and
    // connects the widgets to the slots. `all_phase` and `all_filter` are the
    // buttons that address every demodulator at once (rows only).
    void attach_rows(const QVector<row_widgets> &form_rows, QComboBox *tc_type_box,
                     QPushButton *all_phase = nullptr, QPushButton *all_filter = nullptr);
    // Fills a row's comboboxes and shows index 0 and zeros.
    void fill_row(int row);
    void load_demodulator_notes();

    virtual int entry_of(int column, int row) const = 0;
    // Whether a modulation channel holds the row now.
    virtual bool is_held(int row) const = 0;
    virtual void reapply_modulation_lock() = 0;
    // Whether the read-back reports a shown value of this kind.
    virtual bool redraws_kind(unsigned kind) const;
    // A reference source was chosen, before its command goes out.
    virtual void reference_chosen(int row, int index);

    // The demodulators of modulation channel 0 or 1: the description's list,
    // or demodulators 1 to 3 and 5 to 7 when it gives none.
    QList<quint16> modulation_channel_rows(int modulation_channel) const;
    // The row's reference source is a frequency combination: no harmonic.
    bool selects_freq_comb(int row) const;

    void show_signal_source(int index, int row);
    void show_reference_source(int index, int row);
    void show_harmonic(int harmonic, int row);
    void show_demod_frequency(double hertz, int row);
    void show_phase_offset(double degrees, int row);
    void show_filter_slope(int index, int row);
    void show_time_constant(double seconds, int row);
    void show_sync(int state, int row);

    QVector<row_widgets> rows;
    const QString model;
    const bool fixed_first_source;
    QList<QList<quint16>> modulation_demod_channels;
    int tc_display_type = time_constant_display;

private:
    int row_of(const QObject *widget) const;
    // A bandwidth is shown for the row: a bandwidth display type and a filter
    // order the bandwidth factors know (slope index 0 to 7).
    bool shows_bandwidth(int row) const;
    void auto_button_sequence(int code, QPushButton *row_widgets::*button_of, QPushButton *all_button);

    QComboBox *tc_type_box = nullptr;
    QPushButton *all_phase_button = nullptr;
    QPushButton *all_filter_button = nullptr;
};
