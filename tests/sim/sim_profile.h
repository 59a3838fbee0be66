#pragma once

// One simulated model: what its capability JSON says (clocks, channel
// counts) and what the model fixes (frame size, RALL fields, block layout).

#include "tests/sim/sim_instrument_state.h"

#include <QByteArray>
#include <QString>

class sim_profile {
public:
    // Reads the JSON file; false (with `error` set) when it cannot be read or
    // is not one JSON object.
    bool load(const QString& model, const QString& json_path, QString& error);

    QString model;
    QByteArray json;        // sent as read, in answer to "JSON"
    QString serial_number;
    QString version = "2.3.1";
    double dds_clock_hz = 1e8;
    double xy_clock_hz = 1e8;
    double adc_clock_hz = 1e8;
    sim_instrument_state::counts_t counts;
    bool six_demod_family = false; // 128-byte frames, quad ADC words, 33 RALL fields

    int demods() const { return six_demod_family ? 6 : 8; }
    int noise_pairs() const { return six_demod_family ? 1 : 2; }
    int frame_bytes() const { return six_demod_family ? 128 : 160; }
    // The "*IDN?" answer without its CR; `second` names the second instrument.
    QString identity(bool second) const;
};
