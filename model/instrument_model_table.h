#pragma once

// What varies by instrument model, in one table: the identity's family code,
// the settings-database family, the stream's frame layout and demodulator
// count, which command groups carry a channel number, and the picture of the
// instrument card. Model identifiers compare exactly (whole text, letter case
// included), so "DA2011A" is not a DA2011.

#include <QString>
#include <QStringList>

struct instrument_model_t {
    const char *name;
    // Identity family code; 0 for a model the identity does not know.
    qint32 family_code;
    // Settings database family ("DA2011", "VA2041"); empty: no settings pages.
    const char *settings_family;
    // 0: 128-byte demodulator frames; 1 and 2: 160-byte frames.
    int frame_variant;
    // Demodulators per stream frame and per recorded row.
    int demodulator_count;
    // Signal-input commands carry the channel number.
    bool inputs_indexed;
    // Sine-output and modulation commands carry the channel number.
    bool outputs_indexed;
    // File under ":/main_window/icon/main_window/"; empty: none.
    const char *picture;
};

// The model's row; a model outside the table gets the row of unknown models
// (no family code or settings family, 160-byte frames with eight
// demodulators, frame variant 2, no channel numbers, no picture).
const instrument_model_t &instrument_model_of(const QString &model);
// The row of an identity family code, or nullptr (code 0 or unknown).
const instrument_model_t *instrument_model_by_code(qint32 family_code);
// The settings families, in the order their databases are opened.
const QStringList &instrument_settings_families();
// The models whose settings pages live in the family's database.
QStringList instrument_settings_family_members(const QString &family);
