/*
 * Exercises the JSON helpers on real files in temporary directories, which are removed at the end
 * of each test. Success is judged by the returned flag and by reading the file back.
 */
#include "toolkit/json_file_tools.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// A failed ASSERT leaves only this helper, not the calling test. The file is closed when the
// function returns, so the bytes are on disk before anyone reads them.
void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(json_files, written_documents_read_back)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.json");
    const QJsonDocument page(QJsonObject{{"Harmonic", 3}, {"Unit", "Hz"}});
    // The compact text goes over the longer indented one at the same path, so leftover bytes from
    // the first write would break the second read.
    for (bool indented : {true, false}) {
        ASSERT_TRUE(json_file_tools::write_json_file(path, page, indented));
        QJsonDocument read;
        EXPECT_TRUE(json_file_tools::read_json_file(path, read));
        EXPECT_EQ(read, page);
    }
    EXPECT_TRUE(json_file_tools::empty_object_document().isObject());
    EXPECT_TRUE(json_file_tools::empty_array_document().isArray());
}

TEST(json_files, unreadable_files_are_reported)
{
    QTemporaryDir dir;
    QJsonDocument read(QJsonObject{{"kept", true}});
    EXPECT_FALSE(json_file_tools::read_json_file(dir.filePath("missing.json"), read));

    // Valid JSON is not enough: 42 parses as a value but is neither an object nor an array, so it
    // is refused like the truncated and the empty file.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"scalar.json", "42"}, {"broken.json", "{"}, {"empty.json", ""}};
    for (const auto &c : cases) {
        write_bytes(dir.filePath(c.name), c.bytes);
        EXPECT_FALSE(json_file_tools::read_json_file(dir.filePath(c.name), read)) << c.name;
    }
    // The parent directories don't exist, and writing reports failure instead of creating them.
    EXPECT_FALSE(json_file_tools::write_json_file(dir.filePath("no/such/dir.json"), read, true));
}

TEST(json_files, ensure_keeps_an_existing_file)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("users.json");
    ASSERT_TRUE(json_file_tools::ensure_json_file(path, QJsonDocument(QJsonArray{"defalut"})));
    // True means that the file is there, not that it was written: the second call succeeds and
    // leaves the first content alone.
    ASSERT_TRUE(json_file_tools::ensure_json_file(path, QJsonDocument(QJsonArray{"other"})));
    QJsonDocument read;
    ASSERT_TRUE(json_file_tools::read_json_file(path, read));
    EXPECT_EQ(read.array(), QJsonArray{"defalut"});
}

} // namespace
