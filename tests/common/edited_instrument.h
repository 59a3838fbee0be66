#pragma once

#include "model/instrument_description.h"

#include <QJsonObject>
#include <QString>

#include <functional>

// Puts a capability fixture, changed by the test, into the process-wide
// instrument description for the life of the object and restores what was
// there before: counts and sections no fixture file has (0 or 11 inputs, no
// AUX section, no oscillator entry). A fixture that cannot be read leaves the
// description empty.
class edited_instrument
{
public:
    // Changes the fixture's JSON before it is parsed.
    using edit_function = std::function<void(QJsonObject &)>;
    // Changes the parsed record, for what is simpler said there.
    using record_edit_function = std::function<void(instrument_description &)>;

    // `fixture`: a file of the test data folder, e.g. "da2011_capability.json".
    explicit edited_instrument(const char *fixture, const edit_function &edit = {});
    edited_instrument(const char *fixture, const record_edit_function &change);
    ~edited_instrument();
    edited_instrument(const edited_instrument &) = delete;
    edited_instrument &operator=(const edited_instrument &) = delete;

    // The capability JSON as the instrument would send it.
    QString text;
    bool parsed_ok = false;

private:
    edited_instrument(const char *fixture, const edit_function &edit, const record_edit_function &change);

    instrument_description saved;
};

// Edits for the cases no fixture covers.
inline edited_instrument::edit_function with_inputs(int count)
{
    return [count](QJsonObject &json) { json.insert(QStringLiteral("Instrument Channel"), count); };
}
