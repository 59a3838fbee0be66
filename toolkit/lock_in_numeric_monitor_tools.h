#pragma once

#include "toolkit/measure_unit_t.h"
#include "toolkit/numeric_unit_t.h"

#include <QList>
#include <QString>
#include <QVector>

#include <memory>

class QLabel;
class QObject;
class QWidget;

// Builds, lays out, removes and fills the numeric read-out tiles of the numeric
// monitor and the measurement tiles of the oscilloscope's side panel, and
// formats the numeric tiles' values, scale labels and bars.
//
// It keeps no state: the owner keeps each chain's head and its last record,
// passes the last record in and stores what an operation returns. Every
// operation accepts a missing last record (none) and a chain without units.
// GUI thread only.
class lock_in_numeric_monitor_tools {
public:
    // Quantity codes: 0..7 R, 8..15 X, 16..23 Y, 24..31 phase of demodulators
    // 1..8; 32..39 X noise, 40..47 Y noise; 48, 49 oscillator frequencies;
    // 50..53 AUX inputs 1..4. Codes above 53 have no caption and read as volts.
    static constexpr int oscillator_1_code = 48;
    static constexpr int oscillator_2_code = 49;
    static constexpr bool is_phase_code(int code) { return code >= 24 && code <= 31; }
    static constexpr bool is_oscillator_code(int code)
    {
        return code == oscillator_1_code || code == oscillator_2_code;
    }

    // Modes of the value and range formatters; any mode but prefixed is fixed.
    static constexpr int fixed_mode = 0;
    static constexpr int prefixed_mode = 1;

    // Shown for a value of 1e9 or more in magnitude, or NaN: no prefix reads it.
    static const QString out_of_range_text;

    virtual ~lock_in_numeric_monitor_tools() = default;

    // --- Numeric units ---
    // A new tile, shown at (0, 0) in the area, captions set; not yet linked.
    // Without an area the record has no widgets.
    static std::unique_ptr<numeric_unit_t> create_numeric_unit(int quantity_code, QWidget *area);
    // Links the unit after the chain's end; returns the new last record. With
    // no last record there is no chain: the unit's tile is discarded and none returned.
    static numeric_unit_t *append_numeric_unit(std::unique_ptr<numeric_unit_t> unit, numeric_unit_t *last);
    // Flows the units left to right in rows of area_width pixels, then the
    // trailing widget; returns the trailing widget's y + 110, the area's
    // minimum height. -1 and no change when the chain holds no unit.
    static int layout_numeric_units(QWidget *trailing, quint32 area_width, numeric_unit_t *last);
    // Removes the unit whose close button is the sender and renumbers; writes
    // the removed unit's code only when one was removed. Returns the new last
    // record (the head when no unit is left), none when last is none.
    static numeric_unit_t *remove_numeric_unit(const QObject *sender, numeric_unit_t *last, int &removed_code);
    static numeric_unit_t *remove_numeric_units_of_kind(int quantity_code, numeric_unit_t *last);
    // Codes of the units in display order; a chain without units gives the
    // head's code alone, no chain an empty list.
    static QVector<int> list_numeric_unit_kinds(const numeric_unit_t *last);
    // One value and one current-input flag per unit, in the order of the kinds
    // list; nothing happens when the value count differs from the unit count,
    // and a shorter flag list ends the pass early.
    static void update_numeric_units(const QVector<double> &values, const QVector<bool> &current_flags,
                                     numeric_unit_t *last);
    // Negative heights (the "no unit" result of a layout) are ignored.
    static void set_area_minimum_height(int height, QWidget *widget);

    // --- Measure units ---
    static std::unique_ptr<measure_unit_t> create_measure_unit(int kind, QWidget *area);
    static measure_unit_t *append_measure_unit(std::unique_ptr<measure_unit_t> unit, measure_unit_t *last);
    static measure_unit_t *remove_measure_unit(const QObject *sender, measure_unit_t *last);
    // Stacks the units 35 pixels apart below the head and returns the area's
    // new minimum height, the last unit's y + 100 (the head's y + 100 without
    // units). With no chain the area keeps its minimum height, which is returned.
    static int layout_measure_units(QWidget *area, measure_unit_t *last);

    // --- Formatting ---
    // 1e-15 .. 1e6 by magnitude; 0 for 1e9 and more, infinities and NaN.
    static double si_prefix_scale(double value);
    // Prefixed: "+500.00 mV", "-12.300 mV", "+1.2346 V"; fixed: "+45.5000 °".
    static void format_value_with_unit(double value, double scale, int mode, const QString &unit,
                                       const QList<QLabel *> &labels);
    // "1.234500 kHz", "50.00000 MHz", "100.0000 Hz".
    static void format_frequency_with_unit(double hertz, double scale, const QList<QLabel *> &labels);
    // Prefixed: "-999.00 mV" and "+999.00 mV"; fixed: "-180.00 °" and "180.00 °".
    static void format_range_labels(double scale, int mode, const QString &unit, QLabel *minimum_label,
                                    QLabel *maximum_label);
    // "0.000 fHz" and "5.000 MHz" for a range of 0 to 5 MHz.
    static void format_frequency_range_labels(double minimum_hz, double maximum_hz, QLabel *minimum_label,
                                              QLabel *maximum_label);

private:
    static QString measure_kind_text(int kind);
    static void set_numeric_unit_captions(int quantity_code, numeric_unit_t *unit);
    static void show_numeric_value(double value, bool current, const numeric_unit_t *unit);
    static void show_numeric_range(double value, bool current, const numeric_unit_t *unit);
    static void show_numeric_bar(double value, const numeric_unit_t *unit);
};
