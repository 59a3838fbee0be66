#include "toolkit/line_edit_commit.h"

#include "model/component_description.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <limits>

namespace {

using outcome = line_edit_commit::outcome;
using value_kind = line_edit_commit::value_kind;

component_description range(double min, double max, const char *unit = "")
{
    component_description description;
    description.min = min;
    description.max = max;
    description.unit = QString::fromUtf8(unit);
    return description;
}

struct commit_case {
    const char *what;
    const char *typed; // null: the user did not touch the text
    double shown;
    component_description range;
    value_kind kind;
    double display_factor;
    outcome what_then;
    double sent;
};

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(line_edit_commit, only_a_changed_readable_value_is_sent_clamped_in_instrument_units)
{
    const commit_case cases[] = {
        {"untouched text", nullptr, 45, range(-180, 180), value_kind::real, 1, outcome::untouched, 0},
        {"a new phase", "90", 45, range(-180, 180), value_kind::real, 1, outcome::send, 90},
        {"the shown value typed again", "45", 45, range(-180, 180), value_kind::real, 1, outcome::restore, 0},
        {"above the range", "1000", 45, range(-180, 180), value_kind::real, 1, outcome::send, 180},
        {"below the range", "-1000", 45, range(-180, 180), value_kind::real, 1, outcome::send, -180},
        {"clamped onto the shown value", "500", 180, range(-180, 180), value_kind::real, 1, outcome::restore, 0},
        {"unreadable text", "abc", 45, range(-180, 180), value_kind::real, 1, outcome::restore, 0},
        {"an unknown unit", "5 parsec", 45, range(-inf, inf), value_kind::real, 1, outcome::restore, 0},
        {"a prefixed unit", "2.5 kHz", 1000, range(0, 5e6, "Hz"), value_kind::real, 1, outcome::send, 2500},
        {"a leading point", ".5", 0, range(0, 1), value_kind::real, 1, outcome::send, 0.5},
        {"a negative integer", "-3", 0, range(-10, 10), value_kind::integer, 1, outcome::send, -3},
        {"an integer edit refuses a fraction", "2.5", 1, range(1, 1023), value_kind::integer, 1, outcome::restore,
         0},
        {"an integer takes the whole part of its bound", "2000", 1, range(1, 1023.7), value_kind::integer, 1,
         outcome::send, 1023},
        // A 1 V amplitude shows as 0.5 V at a 50 ohm load; typing 0.5 again is no change.
        {"halved display typed again", "0.5", 1, range(0, 2), value_kind::real, 0.5, outcome::restore, 0},
        {"halved display, a new value", "0.75", 1, range(0, 2), value_kind::real, 0.5, outcome::send, 1.5},
        // Converted back before the clamp: 1.5 V shown is 3 V, above the 2 V range.
        {"halved display clamps in instrument units", "1.5", 1, range(0, 2), value_kind::real, 0.5, outcome::send,
         2},
        {"a percent", "25", 0.5, range(0, 1), value_kind::real, 100, outcome::send, 0.25},
    };
    for (const commit_case &c : cases) {
        QLineEdit edit;
        if (c.typed) {
            edit.setFocus();
            QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        }
        const line_edit_commit result = line_edit_commit::take(&edit, c.shown, c.range, c.kind, c.display_factor);
        EXPECT_EQ(result.what, c.what_then) << c.what;
        if (c.what_then == outcome::send) {
            EXPECT_DOUBLE_EQ(result.value, c.sent) << c.what;
        }
    }
}

// A typed unit must be one the field shows, by its description's unit; a
// bare prefix is read anywhere. A unit of another quantity is unreadable: the
// shown value returns and nothing is sent, never the number scaled by its
// prefix.
TEST(line_edit_commit, a_unit_that_is_not_the_fields_is_refused)
{
    const struct {
        const char *what;
        const char *typed;
        component_description range;
        value_kind kind;
        outcome what_then;
        double sent;
    } cases[] = {
        {"millivolts in a phase", "5 mV", range(-180, 180, "degree"), value_kind::real, outcome::restore, 0},
        {"degrees in a phase", "45°", range(-180, 180, "degree"), value_kind::real, outcome::send, 45},
        {"volts in a harmonic", "3 V", range(1, 10000, ""), value_kind::integer, outcome::restore, 0},
        {"a bare prefix in a harmonic", "3k", range(1, 10000, ""), value_kind::integer, outcome::send, 3000},
        {"millivolts in a gain per volt", "3 mV", range(-inf, inf, "1/V"), value_kind::real, outcome::restore, 0},
        {"milli in a gain per volt", "3 m", range(-inf, inf, "1/V"), value_kind::real, outcome::send, 0.003},
        {"kilovolts in a frequency", "2 kV", range(0, 5e6, "Hz"), value_kind::real, outcome::restore, 0},
        {"millihertz in a frequency", "250 mHz", range(0, 5e6, "Hz"), value_kind::real, outcome::send, 0.25},
        {"rms volts in an amplitude", "100 mVrms", range(0, 10, "V"), value_kind::real, outcome::send, 0.1},
        {"hertz in an amplitude", "1 Hz", range(0, 10, "V"), value_kind::real, outcome::restore, 0},
        {"samples per second in a rate", "10 ksPS", range(1, 2e5, "Sa/s"), value_kind::real, outcome::send, 1e4},
        {"seconds in a time constant", "30 ms", range(1e-6, 3000, "s"), value_kind::real, outcome::send, 0.03},
        {"a percent sign in a depth", "50 %", range(0, 100, "%"), value_kind::real, outcome::send, 50},
        // A range the description left out reads 0 to 0: no limit, not 0.
        {"no range given", "1234", range(0, 0, "Hz"), value_kind::real, outcome::send, 1234},
    };
    for (const auto &c : cases) {
        QLineEdit edit;
        edit.setFocus();
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        const line_edit_commit result = line_edit_commit::take(&edit, 1, c.range, c.kind);
        EXPECT_EQ(result.what, c.what_then) << c.what;
        if (c.what_then == outcome::send) {
            EXPECT_DOUBLE_EQ(result.value, c.sent) << c.what;
        }
    }
}

// A time constant shown as the bandwidth it gives: the typed bandwidth is
// turned into a time constant before the clamp and the comparison.
TEST(line_edit_commit, a_converted_value_is_clamped_and_compared_in_instrument_units)
{
    const auto bandwidth_to_time_constant = [](double hertz) { return 0.25 / hertz; };
    const struct {
        const char *what;
        const char *typed;
        double shown;
        outcome what_then;
        double sent;
    } cases[] = {
        {"a new bandwidth", "2.5Hz", 1, outcome::send, 0.1},
        {"the shown bandwidth typed again", "250mHz", 1, outcome::restore, 0},
        {"a bandwidth below the range's time constant", "1uHz", 1, outcome::send, 3000},
        {"unreadable text", "fast", 1, outcome::restore, 0},
        {"a time where the bandwidth is typed", "4s", 1, outcome::restore, 0},
    };
    for (const auto &c : cases) {
        QLineEdit edit;
        edit.setFocus();
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        const line_edit_commit result = line_edit_commit::take(&edit, c.shown, range(1e-6, 3000, "s"),
                                                               bandwidth_to_time_constant, QStringLiteral("Hz"));
        EXPECT_EQ(result.what, c.what_then) << c.what;
        if (c.what_then == outcome::send) {
            EXPECT_DOUBLE_EQ(result.value, c.sent) << c.what;
        }
    }
}

// editingFinished comes on Return and again when the edit loses the focus:
// the second time the edit is no longer modified, so one command goes out.
TEST(line_edit_commit, return_then_leaving_the_edit_commits_once)
{
    QLineEdit edit;
    int sent = 0;
    QObject::connect(&edit, &QLineEdit::editingFinished, [&] {
        if (line_edit_commit::take(&edit, 45, range(-180, 180)).what == outcome::send)
            ++sent;
    });
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("90"));
    QTest::keyClick(&edit, Qt::Key_Return);
    emit edit.editingFinished();
    EXPECT_EQ(sent, 1);

    // The panel shows the new value; focusing and leaving sends nothing.
    edit.setText(QStringLiteral("90"));
    emit edit.editingFinished();
    EXPECT_EQ(sent, 1);
}

} // namespace
