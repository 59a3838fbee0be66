#pragma once

// Tolerant reader of the instrument's capability JSON: rejects only text that
// is not a JSON document, reads every known member from its fixed path, gives
// missing or mistyped members their defaults and ignores unknown members.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include "model/instrument_description.h"

// No instrument has more of one kind of channel (inputs, oscillators,
// demodulators, outputs, PID controllers). A larger count is refused like a
// negative one, so that a short text cannot make every window build tens of
// thousands of channels.
constexpr quint16 max_channel_count = 64;

// Fills `record` from the UTF-8 JSON text. False (record untouched) when the
// text is not a JSON object or array document. The caller holds the record's
// mutex when `record` is the process-wide one.
bool instrument_description_parse_json(instrument_description &record, const QByteArray &json);

// Array: its string elements in order; single string: one element; else empty.
QStringList read_option_list(const QJsonValue &value);

// {"min", "max", "Unit"}: null bound gives an infinity, a missing or
// non-numeric bound 0; a value that is not an object gives {0, 0, empty}.
value_range read_value_range(const QJsonValue &value);

// "Channel" rounded half up; missing, non-numeric, negative or above
// max_channel_count gives 0.
quint16 read_channel_count(const QJsonObject &object);

// First run of decimal digits of each text, 1-based, to zero-based indices;
// texts without digits, with 0 or with a number above 65535 add nothing.
QList<quint16> parse_channel_indices(const QStringList &names);
