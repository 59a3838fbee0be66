/*
 * Checks how stored page values are turned into text for an instrument. One group feeds single
 * strings to a rule's check and compares the result with the expected text or with nothing. The
 * other passes a whole page through checked_page inside a temporary working directory, then reads
 * the log back to see what was reported. The fixture has to change directory before the test body
 * and change back afterwards.
 */
#include "model/page_value_rule.h"

#include "model/app_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <optional>

namespace {

struct value_case {
    const char *what;
    page_value_rule rule;
    const char *stored;
    std::optional<QString> sent; // nothing: skipped
};

// An option index counts the placeholder too: here 0 and 2 name sources, 1 is "empty" and 3 is
// past the end.
const QStringList sources = {"Sig In 1", "empty", "Sig In 2"};
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(page_value_rule, values_are_parsed_by_type_and_written_again)
{
    // An accepted value comes back written afresh, so its text may differ from the input: "1e3"
    // returns as "1000" and " 0 " as "0". The large index is 2^32 + 2, which a 32-bit truncation
    // would turn into the valid index 2.
    const value_case cases[] = {
        {"option index", page_value_rule::option_index(sources), "2", QString("2")},
        {"option index with blanks", page_value_rule::option_index(sources), " 0 ", QString("0")},
        {"index of a placeholder", page_value_rule::option_index(sources), "1", std::nullopt},
        {"index past the list", page_value_rule::option_index(sources), "3", std::nullopt},
        {"negative index", page_value_rule::option_index(sources), "-1", std::nullopt},
        {"index wrapping to 2 in 32 bits", page_value_rule::option_index(sources), "4294967298", std::nullopt},
        {"index as a real", page_value_rule::option_index(sources), "2.0", std::nullopt},
        {"option name", page_value_rule::option_name(sources), "Sig In 2", QString("Sig In 2")},
        {"placeholder name", page_value_rule::option_name(sources), "empty", std::nullopt},
        {"integer", page_value_rule::integer(0, 1), "1", QString("1")},
        {"integer above its range", page_value_rule::integer(0, 1), "2", std::nullopt},
        {"real, 15 digits", page_value_rule::real(0, 1e9), "1234567.8", QString("1234567.8")},
        {"real in exponent form", page_value_rule::real(0, 1e9), "1e3", QString("1000")},
        {"real below its range", page_value_rule::real(-180, 180), "-180.5", std::nullopt},
        {"unbounded real", page_value_rule::real(-inf, inf), "-1e300", QString("-1e+300")},
        {"not finite", page_value_rule::real(-inf, inf), "inf", std::nullopt},
        {"not a number", page_value_rule::real(-inf, inf), "nan", std::nullopt},
        {"a second command", page_value_rule::integer(0, 10), "1;*RST", std::nullopt},
        {"a second value", page_value_rule::real(-inf, inf), "1,2", std::nullopt},
        {"a line break", page_value_rule::real(-inf, inf), "1\r*RST", std::nullopt},
        {"text", page_value_rule::real(-inf, inf), "abc", std::nullopt},
        {"nothing", page_value_rule::integer(0, 10), "", std::nullopt},
    };
    // An empty optional equals only another empty optional, so a rule that returned an empty
    // string for a refused value would fail here.
    for (const value_case &c : cases)
        EXPECT_EQ(c.rule.check(QString::fromLatin1(c.stored)), c.sent) << c.what;
}

class checked_page_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // directory by the time QTemporaryDir removes it.
    void TearDown() override { QDir::setCurrent(saved); }

    // A log that cannot be opened reads as empty text, which then fails the expected count of one
    // line.
    QString log_text() const
    {
        QFile file(app_log_file_path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString saved;
};

TEST_F(checked_page_test, invalid_keys_are_left_out_and_logged_unknown_keys_dropped)
{
    const QMap<QString, page_value_rule> rules = {
        {"demod_harm", page_value_rule::integer(1, 1023)},
        {"demod_phase", page_value_rule::real(-180, 180)},
        {"demod_signal_source", page_value_rule::option_index(sources)},
    };
    const QMap<QString, QString> page = {
        {"demod_harm", "1;*RST"},
        {"demod_phase", "45.50"},
        {"demod_signal_source", "2"},
        {"spare", "7"},
    };
    const QMap<QString, QString> checked = page_value_rule::checked_page(page, rules, "lock_in demodulator_1 0");
    EXPECT_EQ(checked, (QMap<QString, QString>{{"demod_phase", "45.5"}, {"demod_signal_source", "2"}}));

    const QString log = log_text();
    // One newline means one entry: demod_harm is reported, while "spare", which has no rule,
    // disappears without a line.
    EXPECT_EQ(log.count('\n'), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("WARN") && log.contains("lock_in demodulator_1 0") && log.contains("demod_harm")
                && log.contains("1;*RST"))
        << log.toStdString();
}

} // namespace
