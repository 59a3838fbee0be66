#pragma once

// Runs a test inside an empty temporary working directory, where measurement
// files and the application log are written, and reads them back.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class scratch_directory : public ::testing::Test {
public:
    static QByteArray file_bytes(const QString &name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        old_dir = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(old_dir); }

    static QByteArray log_text() { return file_bytes(QStringLiteral("log/ktx.log")); }
    QStringList csv_files() const { return QDir(dir.path()).entryList({"*.csv"}, QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir dir;
    QString old_dir;
};
