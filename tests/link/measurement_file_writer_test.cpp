/*
 * Checks the names, header text and failure reports of the files that measurement_file_writer
 * creates. Tests that touch the disk run in a scratch directory and compare whole files byte by
 * byte, which a fixed creation time makes possible. Files are closed or flushed before they are
 * read back, since QFile buffers what is written. Two tests change the working folder of the whole
 * process and have to return to the old one before their checks can end the test.
 */
#include "link/measurement_file_writer.h"

#include "scratch_directory.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Appears in two forms: 20240302_140509 in file names and 2024-03-02,14:05:09 in the header's time
// line.
const QDateTime created(QDate(2024, 3, 2), QTime(14, 5, 9));

using file_ptr = std::unique_ptr<QFile>;

// Takes ownership of the file returned. It may be closed if creation failed, so callers check
// isOpen before using it.
file_ptr create(const QString &device, const QString &channel, const QString &columns, unsigned module)
{
    return file_ptr(measurement_file_writer::create_measurement_file(device, channel, columns, module, created));
}

// One module's input and the file expected from it: module, channel and columns go in, name and
// text must come out.
struct header_case {
    unsigned module;
    const char *channel;
    const char *columns;
    const char *name;
    const char *text;
};

// Adds only the parameter interface, because scratch_directory already brings the test base class;
// TestWithParam would bring it a second time.
class measurement_header_test : public scratch_directory,
                                public ::testing::WithParamInterface<header_case> {};

TEST_P(measurement_header_test, writes_five_header_lines_under_the_module_name)
{
    const header_case &c = GetParam();
    file_ptr file = create("DA2011", c.channel, c.columns, c.module);
    ASSERT_TRUE(file->isOpen());
    // Named with its folder, so that a report of the file names it.
    EXPECT_EQ(file->fileName(), QDir::current().absoluteFilePath(c.name));
    file->close();
    EXPECT_EQ(file_bytes(c.name), QByteArray(c.text));
}

// The module number picks the file name's prefix and the first two header lines. Module 0, for
// example, gives data_lock_in_ and "Module: Lock In", then "Demod 1~2". Number 7 belongs to no
// module: the name shrinks to the bare extension and the two lines stay empty, yet the header
// keeps its five lines.
INSTANTIATE_TEST_SUITE_P(
    every_module, measurement_header_test,
    ::testing::Values(
        header_case{0, "1~2", "Timestamp(s),RD1,XD1,YD1,ThetaD1,RD2,XD2,YD2,ThetaD2,OSC1,OSC2",
                    "data_lock_in_20240302_140509.csv",
                    "Module: Lock In\nDemod 1~2\nDevice: DA2011\nTime: 2024-03-02,14:05:09\n"
                    "Timestamp(s),RD1,XD1,YD1,ThetaD1,RD2,XD2,YD2,ThetaD2,OSC1,OSC2\n"},
        header_case{1, "1,2,3,", "Timestamp,R1,Timestamp,X1,Timestamp,Y2,",
                    "data_plotter_20240302_140509.csv",
                    "Module: Plotter\nGraph,1,2,3,\nDevice: DA2011\nTime: 2024-03-02,14:05:09\n"
                    "Timestamp,R1,Timestamp,X1,Timestamp,Y2,\n"},
        header_case{2, "1", "X,Y", "data_oscilloscope_20240302_140509.csv",
                    "Module: Oscilloscope\nOsci 1\nDevice: DA2011\nTime: 2024-03-02,14:05:09\nX,Y\n"},
        header_case{3, "1", "X,Y", "data_fft_20240302_140509.csv",
                    "Module: FFT\nFFT 1\nDevice: DA2011\nTime: 2024-03-02,14:05:09\nX,Y\n"},
        header_case{4, "1", "X,Y", "data_spectrum_20240302_140509.csv",
                    "Module: spectrum\nSpectrum 1\nDevice: DA2011\nTime: 2024-03-02,14:05:09\nX,Y\n"},
        header_case{5, "1", "P", "data_pid_20240302_140509.csv",
                    "Module: PID\nPID 1\nDevice: DA2011\nTime: 2024-03-02,14:05:09\nP\n"},
        header_case{6, "3", "Timestamp,", "data_sweep_20240302_140509.csv",
                    "Module: Sweep\nSweep 3\nDevice: DA2011\nTime: 2024-03-02,14:05:09\nTimestamp,\n"},
        header_case{7, "1", "X,Y", ".csv", "\n\nDevice: DA2011\nTime: 2024-03-02,14:05:09\nX,Y\n"}),
    [](const ::testing::TestParamInfo<header_case> &info) { return "module_" + std::to_string(info.param.module); });

using measurement_file_test = scratch_directory;

TEST_F(measurement_file_test, column_lines_match_the_row_width_per_demodulator_count)
{
    // Rows: time + 4 per demodulator + 2 oscillators (lock-in); time + 4 per
    // demodulator + 2 or 4 noise values + 2 oscillators (sweep).
    struct expectation {
        int demodulators;
        int lock_in_fields;
        int sweep_fields;
    };
    // For 8 demodulators a lock-in row has 1 + 4 * 8 + 2 = 35 fields and a sweep row 1 + 4 * 8 + 4
    // + 2 = 39. For 6 they are 1 + 24 + 2 = 27 and 1 + 24 + 2 + 2 = 29.
    for (const expectation e : {expectation{8, 35, 39}, expectation{6, 27, 29}}) {
        const QString lock_in = measurement_file_writer::lock_in_column_line(e.demodulators);
        const QString sweep = measurement_file_writer::sweep_column_line(e.demodulators);
        EXPECT_EQ(lock_in.split(',').size(), e.lock_in_fields) << e.demodulators;
        EXPECT_EQ(sweep.split(',').size(), e.sweep_fields) << e.demodulators;
        EXPECT_TRUE(lock_in.endsWith(QStringLiteral("ThetaD%1,OSC1,OSC2").arg(e.demodulators)));
    }
    // The noise columns come in X and Y pairs: one pair, numbered 1, for 6 demodulators, and a
    // second, numbered 5, for 8. A column line that disagreed with its rows would shift every
    // later value under a wrong heading.
    EXPECT_TRUE(measurement_file_writer::sweep_column_line(6).endsWith(
        "Demo_6 Theta,X Noise 1, Y Noise 1,Osc Int Freq 1,Osc Int Freq 2"));
    EXPECT_TRUE(measurement_file_writer::sweep_column_line(8).endsWith(
        "Demo_8 Theta,X Noise 1, Y Noise 1, X Noise 5, Y Noise 5,Osc Int Freq 1,Osc Int Freq 2"));
}

TEST_F(measurement_file_test, recordings_started_in_the_same_second_get_their_own_files)
{
    file_ptr first = create("DA2011", "1", "X,Y", 2);
    ASSERT_TRUE(first->isOpen());
    // The row reaches the disk before the next file is created, so a second recording that opened
    // the same file and emptied it would be caught by the comparison below.
    first->write("1,2\n");
    first->flush();
    file_ptr second = create("DA2011", "1", "X,Y", 2);
    file_ptr third = create("DA2011", "1", "X,Y", 2);
    ASSERT_TRUE(second->isOpen());
    ASSERT_TRUE(third->isOpen());
    // The first file keeps the plain name; later ones count up from _1 until a name is free.
    EXPECT_EQ(second->fileName(), QDir::current().absoluteFilePath("data_oscilloscope_20240302_140509_1.csv"));
    EXPECT_EQ(third->fileName(), QDir::current().absoluteFilePath("data_oscilloscope_20240302_140509_2.csv"));
    first->close();
    second->close();
    const QByteArray header = "Module: Oscilloscope\nOsci 1\nDevice: DA2011\nTime: 2024-03-02,14:05:09\nX,Y\n";
    EXPECT_EQ(file_bytes("data_oscilloscope_20240302_140509.csv"), header + "1,2\n");
    EXPECT_EQ(file_bytes("data_oscilloscope_20240302_140509_1.csv"), header);
}

TEST_F(measurement_file_test, instrument_text_loses_control_characters_and_header_is_latin1)
{
    // The literal is split before the A because a hex escape takes every hex digit that follows,
    // so \x7fA would be read as one character. In the channel text, c3 a9 is e-acute and e2 82 ac
    // the euro sign, both in UTF-8.
    file_ptr file = create(QString::fromUtf8("DA2011\r\n\x01\t\x7f"
                                             "A"),
                           QString::fromUtf8("1~8 \xc3\xa9\xe2\x82\xac"), "X,Y", 0);
    ASSERT_TRUE(file->isOpen());
    file->close();
    const QByteArray text = file_bytes(file->fileName());
    EXPECT_EQ(text.split('\n').size(), 6); // five lines and the empty rest after the last LF
    EXPECT_TRUE(text.contains("\nDevice: DA2011A\n"));
    // Latin-1: e-acute is one byte; a character outside Latin-1 becomes "?".
    EXPECT_TRUE(text.contains("\nDemod 1~8 \xe9?\n"));
}

// Names from the instrument stay one field each in a spreadsheet and never
// become a formula there; the header keeps its five lines.
TEST_F(measurement_file_test, instrument_text_in_the_header_stays_one_field_and_never_a_formula)
{
    struct field_case {
        const char *text;
        const char *field;
    };
    // The rows fix the order of the steps. Control characters go first, so a tab cannot hide the
    // equals sign in "\t=1". Then a leading =, +, - or @ gets an apostrophe, even in a plain
    // number such as -2. Last, a text with a comma or quote is put in quotes and its inner quotes
    // are doubled, which leaves the apostrophe inside them.
    const field_case cases[] = {
        {"R Demod1", "R Demod1"},
        {"R\nDemod1\r", "RDemod1"},
        {"X,Y", "\"X,Y\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"=1+1", "'=1+1"},
        {"+SUM(A1)", "'+SUM(A1)"},
        {"-2", "'-2"},
        {"@cmd", "'@cmd"},
        {"\t=1", "'=1"},
        {"=HYPERLINK(\"x\"),\r\n", "\"'=HYPERLINK(\"\"x\"\"),\""},
        {"", ""},
    };
    for (const field_case &c : cases)
        EXPECT_EQ(measurement_file_writer::header_field(QString::fromLatin1(c.text)), QString::fromLatin1(c.field))
            << c.text;

    // The header line is treated as one field together with its label. It starts with "Device: ",
    // so the equals sign is not leading and gets no apostrophe; the comma and the quotes still put
    // the whole line in quotes. The line feed is dropped, or the header would gain a sixth line.
    file_ptr file = create(QStringLiteral("DA2011,\n=HYPERLINK(\"x\")"), "1", "X,Y", 2);
    ASSERT_TRUE(file->isOpen());
    file->close();
    EXPECT_EQ(file_bytes(file->fileName()).toStdString(),
              "Module: Oscilloscope\nOsci 1\n\"Device: DA2011,=HYPERLINK(\"\"x\"\")\"\n"
              "Time: 2024-03-02,14:05:09\nX,Y\n");
}

// The caller learns which file, with its folder, and why, to tell the user.
TEST_F(measurement_file_test, file_that_cannot_be_created_is_returned_closed_and_logged)
{
    // A variable rather than a literal, because open_measurement_file writes the completed name
    // back into it.
    QString name = QStringLiteral("no_such_directory/data");
    measurement_file_writer::creation_failure failure;
    std::unique_ptr<QFile> file(measurement_file_writer::open_measurement_file({"a"}, name, 0, &failure));
    // Failure shows in a closed file, not in a null pointer, so a caller that tests only the
    // pointer would miss it.
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->isOpen());
    // The writer does not create a missing parent folder either.
    EXPECT_FALSE(QFile::exists("no_such_directory/data.csv"));
    EXPECT_TRUE(log_text().contains("no_such_directory/data.csv could not be created: No such file or directory"));
    EXPECT_EQ(failure.path, QDir::current().absoluteFilePath("no_such_directory/data.csv"));
    EXPECT_EQ(failure.reason, "No such file or directory");
}

// A working folder deleted while the program works in it has no path any
// more; the report still names the folder the file was meant for.
TEST_F(measurement_file_test, a_file_meant_for_a_deleted_working_folder_is_reported_with_that_folder)
{
    const QString working = QDir::currentPath();
    const QString gone = QDir(working).absoluteFilePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkdir(gone));
    ASSERT_TRUE(QDir::setCurrent(gone));
    // POSIX systems let a process remove the folder it works in. The process then stays in a
    // folder without a name, where nothing can be created.
    ASSERT_TRUE(QDir().rmdir(gone));
    measurement_file_writer::creation_failure failure;
    file_ptr file(measurement_file_writer::create_measurement_file("DA2011", "1", "X,Y", 2, created, &failure));
    // Back to the old folder before the checks, since a failed ASSERT leaves the test at once and
    // the working folder is shared by the whole process.
    ASSERT_TRUE(QDir::setCurrent(working));
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->isOpen());
    EXPECT_EQ(failure.path.toStdString(), (gone + "/data_oscilloscope_20240302_140509.csv").toStdString());
    EXPECT_EQ(failure.reason, "No such file or directory");
    // Reporting the path must not bring the deleted folder back.
    EXPECT_FALSE(QFileInfo::exists(gone));
}

// The working folder deleted and made again at its path: the next file is
// created in the folder made again, as the user who made it expects.
TEST_F(measurement_file_test, a_working_folder_made_again_takes_the_next_file)
{
    const QString working = QDir::currentPath();
    const QString remade = QDir(working).absoluteFilePath(QStringLiteral("remade"));
    ASSERT_TRUE(QDir().mkdir(remade));
    ASSERT_TRUE(QDir::setCurrent(remade));
    ASSERT_TRUE(QDir().rmdir(remade));
    // The new folder has the same path but is a different one. The process still stands in the
    // deleted folder, so a file name resolved against that would fail; the writer has to go by the
    // path.
    ASSERT_TRUE(QDir().mkdir(remade));
    measurement_file_writer::creation_failure failure;
    file_ptr file(measurement_file_writer::create_measurement_file("DA2011", "1", "X,Y", 2, created, &failure));
    // Read before the test moves back: after the creation, the working folder has to be the one
    // made again.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isOpen()) << failure.reason.toStdString();
    EXPECT_EQ(file->fileName().toStdString(), (remade + "/data_oscilloscope_20240302_140509.csv").toStdString());
    EXPECT_EQ(current.toStdString(), remade.toStdString());
    file->close();
    // The first 20 bytes are exactly "Module: Oscilloscope", enough to show that the header went
    // into this file.
    EXPECT_EQ(file_bytes(remade + "/data_oscilloscope_20240302_140509.csv").left(20), QByteArray("Module: Oscilloscope"));
}

TEST_F(measurement_file_test, open_measurement_file_adds_the_extension_of_its_type)
{
    struct name_case {
        int type;
        const char *expected;
    };
    // Type 0 adds .csv and type 1 adds .txt, while 5, a type without an extension, leaves the name
    // bare. In each case name is changed in place, from "n1" for example to the absolute path
    // ending in n1.txt.
    for (const name_case c : {name_case{0, "n0.csv"}, name_case{1, "n1.txt"}, name_case{5, "n5"}}) {
        QString name = QStringLiteral("n%1").arg(c.type);
        std::unique_ptr<QFile> file(measurement_file_writer::open_measurement_file({"x", "y"}, name, c.type));
        ASSERT_TRUE(file->isOpen()) << c.expected;
        file->close();
        EXPECT_EQ(name, QDir::current().absoluteFilePath(c.expected));
        EXPECT_EQ(file_bytes(c.expected), QByteArray("x\ny\n"));
    }
}

// Needs no scratch directory, as the lines go to a buffer in memory.
TEST(measurement_file_lines, write_lines_puts_each_line_in_latin1_with_lf)
{
    const struct {
        const char *what;
        QStringList lines;
        QByteArray expected;
    } cases[] = {
        {"rows", {QStringLiteral("a,1"), QStringLiteral("b,2")}, "a,1\nb,2\n"},
        {"outside Latin-1", {QStringLiteral("5 \u00b5V \u03a9")}, "5 \xb5V ?\n"},
        {"empty line kept", {QString(), QStringLiteral("x")}, "\nx\n"},
        {"no lines", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer device;
        device.open(QIODevice::WriteOnly);
        EXPECT_TRUE(measurement_file_writer::write_lines(c.lines, &device));
        EXPECT_EQ(device.data(), c.expected);
    }
    // This buffer was never opened, so the write fails and write_lines has to report it. A null
    // device gives the same result instead of a crash.
    QBuffer closed;
    EXPECT_FALSE(measurement_file_writer::write_lines({QStringLiteral("x")}, &closed));
    EXPECT_FALSE(measurement_file_writer::write_lines({QStringLiteral("x")}, nullptr));
}

} // namespace
