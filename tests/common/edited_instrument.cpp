/*
 * Swaps the process-wide instrument description for an edited fixture and puts the old one back on
 * destruction. The public constructors meet in the private one, which copies the current record,
 * applies the JSON edit, parses, then applies the record edit. Nested objects must end in reverse
 * order, or an outdated copy is restored.
 */
#include "tests/common/edited_instrument.h"

#include "model/instrument_description_reader.h"

#include <QFile>
#include <QJsonDocument>
#include <QMutexLocker>

namespace {

void install(const instrument_description &description)
{
    QMutexLocker locker(&instrument_description_mutex());
    instrument_description_instance() = description;
}

} // namespace

edited_instrument::edited_instrument(const char *fixture, const edit_function &edit)
    : edited_instrument(fixture, edit, record_edit_function())
{
}

edited_instrument::edited_instrument(const char *fixture, const record_edit_function &change)
    : edited_instrument(fixture, edit_function(), change)
{
}

edited_instrument::edited_instrument(const char *fixture, const edit_function &edit,
                                     const record_edit_function &change)
    : saved(instrument_description_copy(instrument_description_instance()))
{
    instrument_description parsed;
    QFile file(QStringLiteral(LOCKIN_TEST_DATA_DIR "/") + QLatin1String(fixture));
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray json = file.readAll();
        if (edit) {
            QJsonObject object = QJsonDocument::fromJson(json).object();
            edit(object);
            json = QJsonDocument(object).toJson();
        }
        // Holds the JSON edit but not the record edit, which runs after parsing and even when
        // parsing failed.
        text = QString::fromUtf8(json);
        parsed_ok = instrument_description_parse_json(parsed, json);
        if (change)
            change(parsed);
    }
    install(parsed);
}

edited_instrument::~edited_instrument()
{
    install(saved);
}
