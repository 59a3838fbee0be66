#pragma once

#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/measurement_records.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <utility>

// The sweeper window's model: its copy of the instrument description, the
// texts of its commands, which value of a point a display class charts and
// in which units, the settings page of the set-up and the run file's header.
class sweep_ui_manager
{
public:
    enum sweep_active_mode_type { sweep_stop = 0, sweep_single = 1, sweep_loop = 2 };

    static constexpr int swept_parameters = 4;

    // Takes the process-wide description; false when it names no model.
    bool update_description();
    const instrument_description &description() const { return description_copy; }
    // Whether the instrument has swept parameter p: its list names it, not
    // by the placeholder "empty", the description has its oscillator or sine
    // output, and its commands can address that channel.
    bool offers_sweep_source(int p) const;
    // The lowest and highest value of swept parameter p the description
    // allows (Hz or V); unbounded where it has no such section.
    std::pair<double, double> swept_range(int p) const;
    // What the window shows of swept parameter p's values: a level at a
    // 50 ohm load is half what the instrument sets, as its panel shows it.
    double shown_factor(int p) const;

    // ";"-ended set commands; empty for a channel above 1 and for a second
    // sine output whose commands carry no channel. The channel part follows
    // the panels: an oscillator's always, a sine output's as the model table
    // says. Values go out with full precision (1000123 Hz as 1000123).
    QString make_frequency_command(double value, quint16 channel) const;
    QString make_level_command(double value, quint16 channel) const;
    // The set command of swept parameter p (0, 1 oscillator frequency; 2, 3
    // sine-output level).
    QString make_set_command(int p, double value) const;

    // The value a display class ("R Demod2", "Osc1 Freq", ...) picks from a
    // point; 0 for a text or number it does not know.
    static double point_value(const QString &text, const sweep_measure_info_t &point);
    // The unit a value of swept parameter p is shown and typed in ("V" also
    // takes the shown "Vrms").
    static QString swept_unit(int p);
    // The axis-unit type of a display class in a sweep of parameter p, the
    // signal inputs' applied sources deciding between volts and amperes.
    int chart_type(int p, const QString &text, const std::array<int, 2> &input_sources) const;

    // Writes the store's defaults of every swept parameter.
    static void write_store_defaults();
    // The four pages of the set-up under the user: "frequency" and "sine",
    // channels "0" and "1". A load writes only values that pass their key's
    // check, start and stop only within their parameter's range. False when
    // a page could not be saved or no page was found.
    bool page_save(const QString &user) const;
    bool page_load(const QString &user);

    // The run file's column line: one group per demodulator the description
    // lists, as the recorder writes the rows.
    QString run_file_columns() const;

private:
    device_state_store store;
    instrument_description description_copy;
};
