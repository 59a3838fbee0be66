#pragma once

#include "tools/modulation/modulation_demodulators.h"
#include "tools/modulation/modulation_option_box.h"

#include "toolkit/component_entry.h"
#include "toolkit/read_back_filter.h"

#include <QString>
#include <QVector>

#include <array>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QObject;
class QWidget;

// The rows of demodulators that the demodulator rows (three rows) and the
// PM demodulation page (two blocks) share: the values each row remembers,
// their display in the row's widgets (found by object name with the row
// number), the read-back filter, the time-constant display and the commands
// of the row controls. A row whose demodulator the instrument lacks sends
// nothing.
class demod_row_engine
{
public:
    static constexpr int rows = 3;
    // Setter kinds, also the description's columns (column 0: row present).
    enum kind : unsigned {
        present_column,
        signal_source_kind,
        reference_source_kind,
        harmonic_kind,
        frequency_kind,
        phase_kind,
        slope_kind,
        time_constant_kind,
        sync_kind,
    };
    static constexpr int columns = 9;
    // Time-constant display types.
    enum display : int { time_constant_display, noise_bandwidth_display, minus_3db_display };

    // `entries` are the 27 column entries of the panel's description (entry
    // of column c and row r: 3c + r), owned by the panel; their value slots
    // are the remembered values. A sender whose trailing number is above
    // `highest_sender_number` is ignored.
    demod_row_engine(QWidget *panel, component_entry *entries, int demodulator_count, int highest_sender_number);

    // Fills the combo boxes of the present rows and shows 0 in every field.
    void init_rows();

    void set_channel(unsigned channel);
    void set_demod_channels(const QVector<quint16> &demodulators);
    std::optional<quint16> demodulator(int row) const;
    unsigned channel() const { return modulation_channel; }

    const component_entry &entry(int column, int row) const;
    bool row_present(int row) const;

    void set_parameter_value(double value, unsigned kind, int row);
    void readback_parameter_value(double value, unsigned kind, int row);

    int display_type() const { return display_kind; }
    // Shows every row's time constant in the given form.
    void set_display_type(int type);

    // The row of a sender: its name's trailing number minus 1, row 0 without
    // a number, none for a number out of range.
    std::optional<int> row_of(const QObject *sender) const;

    // The bodies of the row slots; each gives the command text, empty for none.
    QString option_chosen(unsigned kind, const QObject *sender, int combobox_row);
    QString edit_finished(unsigned kind, QLineEdit *sender);
    QString sync_clicked(QAbstractButton *sender);
    // Auto phase or auto filter (one of the codes below): the button lights
    // for 500 ms; an "all" button addresses every demodulator (channel number 0).
    QString auto_clicked(int code, QAbstractButton *sender, bool all);
    static constexpr int auto_phase_code = 22;
    static constexpr int auto_filter_code = 18;

private:
    component_entry &at(int column, int row);
    QWidget *widget(unsigned kind, int row) const;
    modulation_option_box *option_box(unsigned kind, int row);
    void show(unsigned kind, int row);
    void show_time_constant(int row);
    int shown_display(int row) const;
    double committed_time_constant(int row, QLineEdit *edit, bool *send);

    QWidget *panel;
    component_entry *entries;
    modulation_demodulators demodulators;
    unsigned modulation_channel = 0;
    int highest_sender;
    int display_kind = time_constant_display;
    read_back_filter filter;
    std::array<std::array<modulation_option_box, rows>, 3> boxes; // signal, reference, slope
};
