/*
 * Wraps Qt's parser so that malformed text and a bare top-level value fail through one bool.
 */
#include "model/json_document.h"

#include <QJsonParseError>

bool parse_json_document(const QByteArray &text, QJsonDocument &document)
{
    QJsonParseError error{};
    document = QJsonDocument::fromJson(text, &error);
    return error.error == QJsonParseError::NoError && !document.isNull()
        && (document.isObject() || document.isArray());
}
