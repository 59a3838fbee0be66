#pragma once

// Puts a capability fixture into the process-wide instrument description for
// the length of a test and restores what was there before.

#include "model/instrument_description.h"
#include "model/instrument_description_reader.h"

#include <QFile>
#include <QMutexLocker>

class described_instrument
{
public:
    // `fixture`: a file of the test data folder, e.g. "va2041_capability.json";
    // a file that cannot be read leaves the description empty.
    explicit described_instrument(const char *fixture)
        : saved(instrument_description_copy(instrument_description_instance()))
    {
        QFile file(QStringLiteral(LOCKIN_TEST_DATA_DIR "/") + QLatin1String(fixture));
        instrument_description parsed;
        if (file.open(QIODevice::ReadOnly))
            parsed_ok = instrument_description_parse_json(parsed, file.readAll());
        QMutexLocker locker(&instrument_description_mutex());
        instrument_description_instance() = parsed;
    }
    ~described_instrument()
    {
        QMutexLocker locker(&instrument_description_mutex());
        instrument_description_instance() = saved;
    }
    described_instrument(const described_instrument &) = delete;
    described_instrument &operator=(const described_instrument &) = delete;

    bool parsed_ok = false;

private:
    instrument_description saved;
};
