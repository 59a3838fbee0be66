/*
 * Writes messages through the log functions and reads log/ktx.log back from disk, so the checks
 * see what really reached the file. The in-process tests depend on the current directory, which
 * the fixture switches to a temporary one, and the log is expected to follow it. Most tests read
 * through lines_in; the thread test also matches each line against line_pattern. The last two
 * tests start a separate program instead, because they need a log whose folder was fixed at start
 * and then renamed or removed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <iterator>
#include <thread>

#include "model/app_log.h"

namespace {

// Runs each test in a fresh working directory and restores the old one.
class app_log_test : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes its log into the
    // directory the run was started from.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Read before the switch: afterwards currentPath() would give the temporary directory and
        // TearDown could not go back.
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    // Runs before the members are destroyed, so the process has left the temporary directory when
    // dir removes it. Tests that move elsewhere themselves also rely on this to get back.
    void TearDown() override { QDir::setCurrent(previous); }

    // A log that cannot be opened gives an empty list, which the callers' size checks then report.
    // The root is a parameter because some tests read the logs of several folders.
    static QStringList lines_in(const QString &root)
    {
        QFile file(root + QStringLiteral("/log/ktx.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(file.readAll());
        // Splitting would hide a last line cut off before its newline, so the ending is checked
        // first. An existing but empty log fails here too.
        EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString previous;
};

// Capture 1 is the padded level, capture 2 the message. The greedy (.*) would also accept two
// lines run together, so a test using this must count the lines as well.
const QRegularExpression line_pattern(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d (DEBUG|INFO |WARN |ERROR) : '(.*)'$"));

} // namespace

TEST_F(app_log_test, first_message_creates_the_log_directory_and_one_line)
{
    // Without this the test could pass on a directory that was already there.
    ASSERT_FALSE(QDir(dir.path()).exists(QStringLiteral("log")));
    log_error(QStringLiteral("chunk analysis fail 512 error: 2"));

    EXPECT_EQ(app_log_file_path(), QDir(dir.path()).absoluteFilePath(QStringLiteral("log/ktx.log")));
    const QStringList lines = lines_in(dir.path());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ERROR : 'chunk analysis fail 512 error: 2'$"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
}

// Levels 7 and -1 lie outside the known ones and are written as INFO.
TEST_F(app_log_test, levels_are_padded_to_five_characters)
{
    // The lambdas capture nothing, so they convert to plain function pointers and different log
    // calls fit one table.
    struct {
        void (*write)();
        const char *level;
    } const cases[] = {
        {[] { log_debug(QStringLiteral("m")); }, "DEBUG"},
        {[] { log_info(QStringLiteral("m")); }, "INFO "},
        {[] { log_warn(QStringLiteral("m")); }, "WARN "},
        {[] { log_error(QStringLiteral("m")); }, "ERROR"},
        {[] { app_log_write(7, QStringLiteral("m")); }, "INFO "},
        {[] { app_log_write(-1, QStringLiteral("m")); }, "INFO "},
    };
    for (const auto &c : cases)
        c.write();
    const QStringList lines = lines_in(dir.path());
    // Line i belongs to case i, so the counts must agree before the loop uses a line number as an
    // index into cases.
    ASSERT_EQ(lines.size(), int(std::size(cases)));
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        // The time and its space take nine characters: "12:34:56 WARN  : 'm'" leaves "WARN  :
        // 'm'", where the first space after WARN is padding.
        EXPECT_EQ(lines[i].mid(9), QLatin1String(cases[i].level) + QLatin1String(" : 'm'"));
    }
}

// Written raw, the line feeds in these two messages would split the file into four pieces instead
// of two lines.
TEST_F(app_log_test, carriage_return_and_line_feed_are_spelled_out_on_one_line)
{
    log_error(QStringLiteral("a\r\nb"));
    log_error(QString::fromUtf8("\u00b5V\n"));
    const QStringList lines = lines_in(dir.path());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QLatin1String(" : 'a\\r\\nb'")));
    // The micro sign is two bytes in UTF-8, so this also checks the encoding of the file.
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8(" : '\u00b5V\\n'")));
}

TEST_F(app_log_test, two_threads_logging_at_once_write_whole_lines)
{
    constexpr int per_thread = 200;
    auto writer = [](const QString &tag) {
        for (int i = 0; i < per_thread; ++i)
            log_error(tag + QString::number(i) + QStringLiteral(" payload that is long enough to tear"));
    };
    std::thread a(writer, QStringLiteral("first-"));
    std::thread b(writer, QStringLiteral("second-"));
    a.join();
    b.join();

    const QStringList lines = lines_in(dir.path());
    // A lost line, or two lines run together, changes the total of 400.
    ASSERT_EQ(lines.size(), 2 * per_thread);
    int first = 0;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = line_pattern.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        ASSERT_TRUE(match.captured(2).endsWith(QLatin1String(" payload that is long enough to tear")));
        first += match.captured(2).startsWith(QLatin1String("first-")) ? 1 : 0;
    }
    // With 400 lines in all, 200 from the first thread leave 200 for the second.
    EXPECT_EQ(first, per_thread);
}

// If the first write fixed the folder, "after" would be the second line of the old log and the new
// folder would have none.
TEST_F(app_log_test, later_lines_follow_a_changed_working_directory)
{
    log_info(QStringLiteral("before"));
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    ASSERT_TRUE(QDir::setCurrent(other.path()));
    log_info(QStringLiteral("after"));

    const QStringList old_lines = lines_in(dir.path());
    const QStringList new_lines = lines_in(other.path());
    ASSERT_EQ(old_lines.size(), 1);
    ASSERT_EQ(new_lines.size(), 1);
    EXPECT_TRUE(old_lines[0].endsWith(QLatin1String("'before'")));
    EXPECT_TRUE(new_lines[0].endsWith(QLatin1String("'after'")));
}

TEST_F(app_log_test, unwritable_log_location_loses_the_line)
{
    // A plain file named "log" keeps the directory from being created.
    QFile blocker(dir.filePath(QStringLiteral("log")));
    // Opening for writing is what creates the file on disk.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    log_error(QStringLiteral("lost"));
    // Still zero bytes: the line was not written into the file that stands in the way.
    EXPECT_EQ(blocker.size(), 0);
}

// A working directory deleted under the running program has no path; the
// log's path must not then resolve against the root.
TEST_F(app_log_test, a_deleted_working_directory_aims_the_log_nowhere)
{
    const QString gone = dir.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkdir(gone));
    ASSERT_TRUE(QDir::setCurrent(gone));
    // The process is standing in this directory while it is removed, which POSIX systems allow.
    // The path is absolute, so the call needs no valid current directory.
    ASSERT_TRUE(QDir().rmdir(gone));
    log_error(QStringLiteral("lost"));
    EXPECT_EQ(app_log_file_path().toStdString(), "");
}

// The program fixes the log's folder at start: once its working folder is
// removed, every file operation on the log still names that folder (and
// fails), none the root's "log" or a relative one. Seen by strace, as the
// system sees it.
TEST_F(app_log_test, a_started_log_never_leaves_its_folder_when_the_working_folder_is_removed)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    const QString working = dir.filePath(QStringLiteral("working"));
    ASSERT_TRUE(QDir().mkdir(working));
    // Kept beside the working folder, not in it, so the trace survives the removal.
    const QString trace = dir.filePath(QStringLiteral("trace"));
    QProcess program;
    program.setWorkingDirectory(working);
    // The leak checker cannot run under a tracer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Appended after a colon so that options already set stay in force.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    program.setProcessEnvironment(environment);
    // -f follows threads and child processes too, and -o keeps the trace out of the program's own
    // error output, which is shown on failure.
    program.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), trace,
                           QStringLiteral("-e"), QStringLiteral("trace=mkdir,mkdirat,open,openat,creat"),
                           QStringLiteral(LOCKIN_LOG_UNDER_REMOVED_FOLDER)});
    ASSERT_TRUE(program.waitForFinished(60000));
    // strace exits with the code of the program it ran, so this checks the program itself.
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QString log_path = working + QStringLiteral("/log/ktx.log");
    EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed().toStdString(), log_path.toStdString());
    // The log must not have brought the removed folder back.
    EXPECT_FALSE(QDir(working).exists());

    QFile traced(trace);
    ASSERT_TRUE(traced.open(QIODevice::ReadOnly));
    // Capture 2 takes any quoted path ending in "log", so a relative "log/ktx.log" or a "/log" at
    // the root is collected as well and fails the check below.
    const QRegularExpression log_access(QStringLiteral("(mkdir|mkdirat|open|openat|creat)\\(.*\"([^\"]*(log|ktx\\.log))\""));
    QStringList paths;
    for (const QString &line : QString::fromLocal8Bit(traced.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = log_access.match(line);
        if (match.hasMatch())
            paths.append(match.captured(2));
    }
    // Before and after the removal: made, opened; made again, opened again.
    EXPECT_GE(paths.size(), 4);
    // strace also records calls that fail, so the attempts made after the removal are checked
    // here.
    for (const QString &path : paths)
        EXPECT_TRUE(path == working + QStringLiteral("/log") || path == log_path) << path.toStdString();
}

// Where the lines of a started log go once its working folder is renamed,
// removed, or removed and made again; what the console says meanwhile.
TEST_F(app_log_test, a_started_log_follows_its_folder_and_says_once_when_it_cannot_write)
{
    struct folder_case {
        const char *how;
        const char *log_folder; // under the test's folder, where the lines are found
        int lines;              // lines found there
        int told;               // console lines saying the log cannot be written
    };
    // A rename loses nothing and causes no complaint. In the remade folder only the line 'last' is
    // found, after a single complaint.
    const folder_case cases[] = {
        {"rename", "working-renamed", 4, 0},
        {"remove", nullptr, 0, 1},
        {"remake", "working", 1, 1},
    };
    for (const folder_case &c : cases) {
        SCOPED_TRACE(c.how);
        const QString working = dir.filePath(QStringLiteral("working"));
        // An earlier case may have left either folder behind, and mkdir fails on one that exists.
        QDir(working).removeRecursively();
        QDir(working + QStringLiteral("-renamed")).removeRecursively();
        ASSERT_TRUE(QDir().mkdir(working));
        QProcess program;
        program.setWorkingDirectory(working);
        program.start(QStringLiteral(LOCKIN_LOG_UNDER_REMOVED_FOLDER), {QString::fromLatin1(c.how)});
        ASSERT_TRUE(program.waitForFinished(60000));
        // Reading empties the buffer, so the text is kept for both checks that use it.
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        ASSERT_EQ(program.exitCode(), 0) << errors.toStdString();
        EXPECT_EQ(errors.count(QStringLiteral("cannot be written")), c.told) << errors.toStdString();
        if (c.log_folder) {
            const QStringList lines = lines_in(dir.filePath(QString::fromLatin1(c.log_folder)));
            ASSERT_EQ(lines.size(), c.lines);
            EXPECT_TRUE(lines.last().endsWith(QLatin1String("'last'"))) << lines.last().toStdString();
            // The program prints its log path, which must name the folder the lines were found in,
            // so "working-renamed" after a rename.
            EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed().toStdString(),
                      dir.filePath(QString::fromLatin1(c.log_folder) + QStringLiteral("/log/ktx.log")).toStdString());
        }
    }
}
