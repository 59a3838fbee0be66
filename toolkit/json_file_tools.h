#pragma once

#include <QJsonDocument>
#include <QString>

// JSON documents on disk, read through parse_json_document.
class json_file_tools {
public:
    static QJsonDocument empty_object_document();
    static QJsonDocument empty_array_document();
    // False when the file is missing, unreadable or not a JSON object or array.
    static bool read_json_file(const QString &path, QJsonDocument &document);
    // Truncates the file; true when at least one byte was written.
    static bool write_json_file(const QString &path, const QJsonDocument &document, bool indented);
    // True when the file exists; otherwise writes the document indented.
    static bool ensure_json_file(const QString &path, const QJsonDocument &document);
};
