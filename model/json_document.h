#pragma once

#include <QByteArray>
#include <QJsonDocument>

// The one JSON parsing entry point. `document` is replaced by the parse result
// in every case; true only when the parse reported no error, the document is
// not null and its top level is an object or an array. Writes no message.
bool parse_json_document(const QByteArray &text, QJsonDocument &document);
