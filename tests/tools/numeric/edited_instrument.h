#pragma once

// Puts a capability fixture, changed by the test, into the process-wide
// instrument description for the length of a test and restores what was
// there before: counts and sections no fixture file has (0 or 11 inputs, no
// AUX section, no oscillator entry).

#include "model/instrument_description.h"
#include "model/instrument_description_reader.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <functional>

class edited_instrument
{
public:
    using edit_function = std::function<void(QJsonObject &)>;

    // `fixture`: a file of the test data folder, e.g. "da2011_capability.json".
    explicit edited_instrument(const char *fixture, const edit_function &edit = {})
        : saved(instrument_description_copy(instrument_description_instance()))
    {
        QFile file(QStringLiteral(LOCKIN_TEST_DATA_DIR "/") + QLatin1String(fixture));
        QJsonObject json;
        if (file.open(QIODevice::ReadOnly))
            json = QJsonDocument::fromJson(file.readAll()).object();
        if (edit)
            edit(json);
        text = QString::fromUtf8(QJsonDocument(json).toJson());
        instrument_description parsed;
        parsed_ok = instrument_description_parse_json(parsed, text.toUtf8());
        QMutexLocker locker(&instrument_description_mutex());
        instrument_description_instance() = parsed;
    }
    ~edited_instrument()
    {
        QMutexLocker locker(&instrument_description_mutex());
        instrument_description_instance() = saved;
    }
    edited_instrument(const edited_instrument &) = delete;
    edited_instrument &operator=(const edited_instrument &) = delete;

    // The capability JSON as the instrument would send it.
    QString text;
    bool parsed_ok = false;

private:
    instrument_description saved;
};

// Edits for the cases no fixture covers.
inline edited_instrument::edit_function with_inputs(int count)
{
    return [count](QJsonObject &json) { json.insert(QStringLiteral("Instrument Channel"), count); };
}
