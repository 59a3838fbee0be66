#pragma once

// Takes apart the identity line an instrument answers to "*IDN?" (model
// identifier, firmware version, serial number, family code) and picks the port
// name out of a serial device's list text.

#include <QString>
#include <QStringList>

// texts is [firmware version, serial number, model identifier], or empty
// together with family_code 0 when the model is not a known one.
struct instrument_identity_t {
    QStringList texts;
    qint32 family_code = 0;
};

// The leading token of the list text up to the first blank ("COM3 -> DA2011"
// gives "COM3", "ttyACM0" stays whole); empty for a blank text.
QString extract_port_name(const QString &text);
// The first model identifier in the text (two capitals, four digits, an
// optional capital), a partner-brand name's stand-in, or "No Instrument".
QString instrument_model_id(const QString &text);
qint32 model_family_code(const QString &text);
// True when the text holds a model identifier or a partner brand's name,
// known to this program or not.
bool names_an_instrument(const QString &text);
instrument_identity_t instrument_identity_parse(const QString &text);
