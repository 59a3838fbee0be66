#pragma once

// "mult-config" payloads: the fixed 2310-byte layout of the eight-demodulator
// models and the sectioned layout of the others.

#include <QByteArray>

class sim_instrument_state;
struct sim_demod_snapshot;

class sim_config_encoder {
public:
    static constexpr int fixed_block_bytes = 2310;

    static QByteArray fixed_block(const sim_instrument_state& state, const sim_demod_snapshot& reading);
    // Section counts follow the state's channel counts (at most 15 of a kind).
    static QByteArray sectioned_block(const sim_instrument_state& state, const sim_demod_snapshot& reading);
};
