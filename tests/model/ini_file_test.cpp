/*
 * Checks how grouped text settings are stored in an INI file and read back. Each test works in its
 * own temporary directory, so nothing carries over from one to the next. The general reader takes
 * a full key with its group prefix, while the group readers and writers take only the last part.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "model/ini_file.h"

namespace {

TEST(ini_file, missing_key_reads_as_empty_text)
{
    QTemporaryDir dir;
    ini_file file(dir.filePath("settings.ini"));
    EXPECT_TRUE(file.read_value("/lock_in_function_parameters/never").isEmpty());
    EXPECT_TRUE(file.read_pid_value("never").isEmpty());
}

TEST(ini_file, list_value_reads_back_joined_with_commas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    // The unquoted comma makes range a list; the expected "a,b" is that list joined again, without
    // the blank after the comma.
    raw.write("[sweeper_function_parameters]\nrange=a, b\nsingle=c\n");
    raw.close();

    ini_file file(path);
    EXPECT_EQ(file.read_sweeper_value("range"), "a,b");
    EXPECT_EQ(file.read_value("/sweeper_function_parameters/single"), "c");
}

TEST(ini_file, group_writers_store_under_their_prefix_and_persist)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    {
        // The inner scope destroys the writer before the path is opened again, so the values must
        // outlive the object that wrote them.
        ini_file file(path);
        file.write_lock_in_value("phase", "12.5");
        file.write_frequency_analysis_value("window", "Hanning");
        file.write_oscilloscope_value("length", "8192");
        file.write_pid_value("p", "0.1");
        file.write_sweeper_value("span", "1,2");
    }
    ini_file file(path);
    EXPECT_EQ(file.read_value("/lock_in_function_parameters/phase"), "12.5");
    EXPECT_EQ(file.read_value("/frequency_analysis_function_parameters/window"), "Hanning");
    EXPECT_EQ(file.read_oscilloscope_value("length"), "8192");
    EXPECT_EQ(file.read_pid_value("p"), "0.1");
    EXPECT_EQ(file.read_sweeper_value("span"), "1,2");
    EXPECT_TRUE(file.read_lock_in_value("length").isEmpty());
}

TEST(ini_file, unused_file_is_never_created)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lock_in_display.ini");
    {
        ini_file file(path);
        EXPECT_TRUE(file.read_lock_in_value("phase").isEmpty());
    }
    // Checked after the object is gone, so that a file written by its destructor would be noticed
    // too.
    EXPECT_FALSE(QFile::exists(path));
    ini_file unnamed{QString()};
    EXPECT_TRUE(unnamed.read_value("x").isEmpty());
}

} // namespace
