#pragma once

#include "model/measurement_records.h"

#include <QVector>

#include <optional>

// The records of one demodulator spectrum, gathered in one stretch at one
// setting: their time stamps follow one another at one spacing, and the
// record rate and the kind of the source's signal input (the unit of its
// values) stay as they were when the block began. A gap in the stamps
// (records the window or the instrument left out), another spacing, or
// another rate or kind starts the block again, so a spectrum never
// transforms records from both sides of a change.
class spectrum_block
{
public:
    struct setting {
        int rate_divider = 0;
        int input_kind = -1; // the source setting of the owning signal input; -1 for none
        bool operator==(const setting &other) const
        {
            return rate_divider == other.rate_divider && input_kind == other.input_kind;
        }
        bool operator!=(const setting &other) const { return !(*this == other); }
    };

    // The setting the store reports now: true when it is another than the
    // block's, which then starts again at it.
    bool follow(const setting &now);
    // Adds records[first, end) up to `length` in all; later ones are
    // dropped. True once `length` are held. `taken_end` is the index after
    // the last record taken.
    bool gather(const QVector<rxy_measure_info_t> &records, int first, int end, int length, int &taken_end);
    void restart();

    int size() const { return records_held.size(); }
    // The rate the records were taken at, from their stamps counting ticks
    // of `clock_hz`: their mean spacing over the block. Nothing when the
    // stamps cannot tell (fewer than two records, stamps that stand still,
    // no clock).
    std::optional<double> stamp_rate_hz(double clock_hz) const;
    const QVector<rxy_measure_info_t> &records() const { return records_held; }
    const setting &block_setting() const { return at; }

private:
    void add(const rxy_measure_info_t &record);

    QVector<rxy_measure_info_t> records_held;
    setting at;
    // The stamp spacing of the block's first two records, in clock ticks.
    quint64 spacing_ticks = 0;
};
