// What a plotter signal name selects of a record, and the steps from a
// tick's records to a graph's points in instrument time: thinning, the time
// line across the counter's wrap, and records whose value is not finite.

#include "tools/plotter/plotter_data_path.h"
#include "tools/plotter/plotter_signal.h"
#include "tests/tools/plotter/plotter_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using path = plotter_data_path;

// Reads the component that demod_1_r names, so a test can give its records their own index as R of
// demodulator 1 and then see from the returned list which of them passed and in what order.
QVector<double> r_values(const QVector<rxy_measure_info_t> &records)
{
    QVector<double> values;
    for (const rxy_measure_info_t &record : records)
        values.append(double(record.r[0]));
    return values;
}

// Looked up once and shared by the tests below. The number in a name counts from 1 while the
// arrays count from 0, so "R Demod1" is r[0], the element the records' values are written to.
const plotter_signal::field demod_1_r = plotter_signal::field_of(QStringLiteral("R Demod1"));

// The cases pair names that resolve with names that must not reach outside the record's arrays: an
// oscillator or demodulator past the last, number 0, no number, an unknown word, and a number too
// large for a 32-bit int. Those give 0 instead of failing, so the caller needs no check of its
// own.
TEST(plotter_signal, a_name_selects_its_component_of_its_channel_and_a_missing_field_gives_0)
{
    // Apart from the 1.5, a value tells where it came from: the hundreds stand for the component
    // (1 R, 2 X, 3 Y, 4 Theta) and the rest for the demodulator, so 308 can come only from Y of
    // demodulator 8.
    const rxy_measure_info_t record = demod_record(0, 1.5);
    const struct {
        const char *name;
        double value;
    } cases[] = {
        {"R Demod1", 1.5},     {"R Demod3", 103},      {"X Demod1", 201},   {"Y Demod8", 308},
        {"Theta Demod3", 403}, {"Osc1 Freq", 1000},    {"Osc2 Freq", 2000}, {"Osc3 Freq", 0},
        {"R Demod9", 0},       {"R Demod0", 0},        {"X Demod", 0},      {"Aux1", 0},
        {"R Demod99999999999", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plotter_signal::value_of(record, plotter_signal::field_of(QString::fromLatin1(c.name))), c.value)
            << c.name;
}

// Demodulators 1 and 4 take their unit from input 1, demodulator 5 from input 2, and so does a
// name without a number such as "Signal". Source 2 means amperes, while 0, 1 and 3 mean volts.
// Theta and frequency names keep their unit whatever the source is.
TEST(plotter_signal, the_unit_follows_the_component_and_the_source_of_the_names_signal_input)
{
    // The order matters: unit_kind returns a plain number that is compared with these, from 0 for
    // volts to 3 for hertz.
    enum { volts, amperes, degrees, hertz };
    const struct {
        const char *name;
        int input_1_source;
        int input_2_source;
        int kind;
    } cases[] = {
        {"Theta Demod3", 2, 2, degrees}, {"Osc2 Freq", 2, 2, hertz}, {"R Demod1", 2, 0, amperes},
        {"Y Demod4", 2, 0, amperes},     {"R Demod5", 2, 0, volts},  {"R Demod5", 0, 2, amperes},
        {"X Demod1", 1, 0, volts},       {"X Demod1", 3, 0, volts},  {"Signal", 0, 2, amperes},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plotter_signal::unit_kind(QString::fromLatin1(c.name), c.input_1_source, c.input_2_source), c.kind)
            << c.name << " with sources " << c.input_1_source << ", " << c.input_2_source;
}

// The step is 0.01 s, and a record exactly one step after the last passed one still passes. The
// distance runs from that record, not along a fixed 10 ms grid: at 4 ms spacing record 3 (12 ms)
// passes, then record 6 (24 ms), where a grid would have taken record 5 at 20 ms. Records that
// share one timestamp leave just the first.
TEST(plotter_data_path, thinning_passes_records_at_least_one_step_apart_in_instrument_time)
{
    const struct {
        double spacing_ms;
        int count;
        QVector<double> passed; // values = record indexes
    } cases[] = {
        {5, 2, {0}},
        {10, 4, {0, 1, 2, 3}},
        {4, 7, {0, 3, 6}},
        {0, 3, {0}},
    };
    for (const auto &c : cases) {
        // A new clock for each case, since thinning keeps its last passed record there.
        path::graph_clock clock;
        const QVector<rxy_measure_info_t> passed = path::thin_records(
            demod_records(1000, c.count, c.spacing_ms, [](int i) { return i; }), demod_1_r, 0.01, dds_clock_hz,
            true, clock);
        EXPECT_EQ(r_values(passed), c.passed) << c.spacing_ms << " ms apart";
    }
}

TEST(plotter_data_path, thinning_continues_from_the_last_record_that_passed_unless_the_graph_is_fresh)
{
    path::graph_clock clock;
    // Passes its one record at 0 ms and leaves that time in the clock, the state both branches
    // below start from.
    path::thin_records(demod_records(0, 1, 10, [](int) { return 1; }), demod_1_r, 0.01, dds_clock_hz, true, clock);
    const QVector<rxy_measure_info_t> next = demod_records(ticks_of_ms(5), 2, 5, [](int i) { return 10 + i; });
    // Thinning changes the clock it is given, so each branch works on a copy. Continued, the
    // record at 5 ms is too close to the one at 0 ms and the one at 10 ms passes, value 11. Fresh,
    // the record at 5 ms passes as the first, value 10, and the one at 10 ms is then too close.
    path::graph_clock continued = clock;
    EXPECT_EQ(r_values(path::thin_records(next, demod_1_r, 0.01, dds_clock_hz, false, continued)),
              QVector<double>({11}));
    path::graph_clock fresh = clock;
    EXPECT_EQ(r_values(path::thin_records(next, demod_1_r, 0.01, dds_clock_hz, true, fresh)), QVector<double>({10}));

    // No step, no record; no clock, only the first record of a fresh graph.
    path::graph_clock other;
    EXPECT_TRUE(path::thin_records(next, demod_1_r, 0, dds_clock_hz, true, other).isEmpty());
    EXPECT_EQ(r_values(path::thin_records(next, demod_1_r, 0.01, 0, true, other)), QVector<double>({10}));
}

TEST(plotter_data_path, time_runs_on_across_the_wrap_of_the_40_bit_counter)
{
    // 2.5 ms before the wrap, then 5, 10 and 15 ms later.
    const quint64 start = (quint64(1) << 40) - ticks_of_ms(2.5);
    const QVector<rxy_measure_info_t> records = demod_records(start, 4, 5, [](int i) { return i; });
    // Makes sure the records really cross the wrap; without a falling timestamp the rest would
    // prove nothing about it.
    ASSERT_LT(quint64(records[1].timestamp), quint64(records[0].timestamp));
    path::graph_clock clock;
    const QVector<rxy_measure_info_t> passed = path::thin_records(records, demod_1_r, 0.01, dds_clock_hz, true, clock);
    EXPECT_EQ(r_values(passed), QVector<double>({0, 2}));

    // Takes all four records, not the two that passed thinning, so the wrap falls between two
    // neighbouring points, and starts a new time line at 0.
    const auto points = path::timed_points(records, demod_1_r, dds_clock_hz, false, 0.0, clock);
    ASSERT_EQ(points.first.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(points.first[i], 0.005 * i, 1e-12) << i;
    // The next batch goes on from the last record drawn.
    const auto next = path::timed_points(demod_records(start + ticks_of_ms(25), 1, 1, [](int) { return 9; }),
                                         demod_1_r, dds_clock_hz, true, 123.0, clock);
    ASSERT_EQ(next.first.size(), 1);
    EXPECT_NEAR(next.first[0], 0.025, 1e-12);
}

// Records lie 10 ms apart and the one at 20 ms is bad. It must not become the record that the next
// distance is measured from, nor take its neighbours with it.
TEST(plotter_data_path, a_record_that_is_not_finite_is_left_out_alone_on_screen_and_in_the_export)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {std::nan(""), inf, -inf}) {
        QVector<rxy_measure_info_t> records = demod_records(0, 5, 10, [](int i) { return i; });
        records[2].r[0] = bad;
        path::graph_clock clock;
        const QVector<rxy_measure_info_t> passed =
            path::thin_records(records, demod_1_r, 0.01, dds_clock_hz, true, clock);
        EXPECT_EQ(r_values(passed), QVector<double>({0, 1, 3, 4})) << bad;

        const auto drawn = path::timed_points(passed, demod_1_r, dds_clock_hz, false, 0.0, clock);
        EXPECT_EQ(drawn.second, QVector<double>({0, 1, 3, 4}));
        ASSERT_EQ(drawn.first.size(), 4);
        // Point 2 is record 3, and it keeps its own time of 30 ms: the gap is not closed up.
        EXPECT_NEAR(drawn.first[2], 0.03, 1e-12);

        // Gets the unthinned records, so the export has to drop the bad one by itself. Its keys
        // are whole counter ticks, not seconds.
        const plotter_series_buffer::points exported = path::counter_points(records, demod_1_r);
        EXPECT_EQ(exported.second, QVector<double>({0, 1, 3, 4}));
        EXPECT_EQ(exported.first, QVector<qint64>({0, qint64(ticks_of_ms(10)), qint64(ticks_of_ms(30)),
                                                   qint64(ticks_of_ms(40))}));
    }
}

} // namespace
