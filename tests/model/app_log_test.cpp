#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <iterator>
#include <thread>

#include "model/app_log.h"

namespace {

// Runs each test in a fresh working directory and restores the old one.
class app_log_test : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    static QStringList lines_in(const QString &root)
    {
        QFile file(root + QStringLiteral("/log/ktx.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString previous;
};

const QRegularExpression line_pattern(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d (DEBUG|INFO |WARN |ERROR) : '(.*)'$"));

} // namespace

TEST_F(app_log_test, first_message_creates_the_log_directory_and_one_line)
{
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

TEST_F(app_log_test, levels_are_padded_to_five_characters)
{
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
    ASSERT_EQ(lines.size(), int(std::size(cases)));
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        EXPECT_EQ(lines[i].mid(9), QLatin1String(cases[i].level) + QLatin1String(" : 'm'"));
    }
}

TEST_F(app_log_test, carriage_return_and_line_feed_are_spelled_out_on_one_line)
{
    log_error(QStringLiteral("a\r\nb"));
    log_error(QString::fromUtf8("\u00b5V\n"));
    const QStringList lines = lines_in(dir.path());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QLatin1String(" : 'a\\r\\nb'")));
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
    ASSERT_EQ(lines.size(), 2 * per_thread);
    int first = 0;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = line_pattern.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        ASSERT_TRUE(match.captured(2).endsWith(QLatin1String(" payload that is long enough to tear")));
        first += match.captured(2).startsWith(QLatin1String("first-")) ? 1 : 0;
    }
    EXPECT_EQ(first, per_thread);
}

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

TEST_F(app_log_test, unwritable_log_location_loses_the_line_quietly)
{
    // A plain file named "log" keeps the directory from being created.
    QFile blocker(dir.filePath(QStringLiteral("log")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    log_error(QStringLiteral("lost"));
    EXPECT_EQ(blocker.size(), 0);
}
