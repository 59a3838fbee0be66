/*
 * Reads and writes whole JSON documents on disk; ensure_json_file builds on write_json_file to put
 * a starting document, such as an empty object or array, where no file exists yet.
 */
#include "toolkit/json_file_tools.h"

#include "model/json_document.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

QJsonDocument json_file_tools::empty_object_document()
{
    return QJsonDocument(QJsonObject());
}

QJsonDocument json_file_tools::empty_array_document()
{
    return QJsonDocument(QJsonArray());
}

bool json_file_tools::read_json_file(const QString &path, QJsonDocument &document)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    return parse_json_document(file.readAll(), document);
}

bool json_file_tools::write_json_file(const QString &path, const QJsonDocument &document, bool indented)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write() gives -1 on an error, which also ends as false; the file closes as it goes out of
    // scope.
    return file.write(document.toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact)) > 0;
}

bool json_file_tools::ensure_json_file(const QString &path, const QJsonDocument &document)
{
    // An existing file is left as it is, whatever it holds.
    return QFile::exists(path) || write_json_file(path, document, true);
}
