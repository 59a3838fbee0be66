/*
 * Checks the manager's path from instrument bytes to finished records: frames become demodulator
 * records, raw words become scope samples, and text answers become sweep points. A test picks an
 * instrument and calls configure(), which sets the frame layout by model and makes the time stamp
 * filter forget earlier stamps. It then hands the manager stream bytes or ready-made records.
 * parse_packets() sorts the bytes by kind, and a separate decode or collect call hands out the
 * results of one kind. Scaling, time stamp filtering and the reference frequency work in place on
 * vectors of decoded values.
 */
#include "link/analysis_packet_manager.h"

#include "instrument_fixture.h"
#include "stream_bytes.h"

#include <QStringList>

#include <cmath>

using namespace stream_bytes;

namespace {

// The one is widened to 64 bits before the shift, because a plain int could not hold bits such as
// 47 or 63. n must stay within 0 to 63.
constexpr uint64_t bit(int n) { return uint64_t(1) << n; }

// GoogleTest builds a new fixture for each test, so the manager starts fresh there. Within one
// test its state carries over from call to call, which is why the loops over cases call
// configure() again.
class manager_test : public instrument_fixture {
protected:
    // Feeds `bytes` as one stream pass and decodes the demodulator records.
    std::vector<rxy_measure_info_t> decode_frames(const QByteArray &bytes)
    {
        QByteArray buffer = bytes;
        // An ASSERT macro returns without a value and so does not compile in a function that
        // returns a vector. After a failure here the decode still runs.
        EXPECT_EQ(manager.parse_packets(buffer), 0);
        std::vector<rxy_measure_info_t> records;
        manager.decode_xy_packets(records);
        return records;
    }

    // Runs one batch through the filter and returns the stamps that survive. The filter shrinks
    // the vector itself, so the count it returns must match the new size.
    std::vector<uint64_t> filter(std::initializer_list<uint64_t> stamps)
    {
        std::vector<rxy_measure_info_t> records(stamps.size(), rxy_measure_info_t{});
        size_t i = 0;
        for (uint64_t s : stamps)
            records[i++].timestamp = s;
        const int kept = manager.filter_time_stamps(records);
        EXPECT_EQ(size_t(kept), records.size());
        std::vector<uint64_t> out;
        // The cast makes a temporary. Passing the field itself would bind a reference to it, which
        // a packed record does not allow.
        for (const rxy_measure_info_t &r : records)
            out.push_back(uint64_t(r.timestamp));
        return out;
    }

    analysis_packet_manager manager;
};

TEST_F(manager_test, eight_demodulator_frame_converts_to_a_record)
{
    use_instrument("DA2011", 1e8);
    manager.configure();
    EXPECT_EQ(manager.frame_variant(), 1);
    // Sixteen values, an x and a y for each demodulator in turn: demodulator index 3 gets 4 and
    // -4, so its r is the root of 16 + 16.
    QList<double> xy;
    for (int j = 0; j < 8; ++j)
        xy << double(j + 1) << double(-(j + 1));
    // The first and last pairs are moved onto the axes, (0, -1) and (-1, 0), where the expected
    // angles lie near -90 and 180 degrees and show the rounding of the conversion.
    xy[0] = 0;
    xy[1] = -1;
    xy[14] = -1;
    xy[15] = 0;
    // The time stamp is the low 40 bits. Bits 63 and 45 lie above them and must not leak into it.
    const uint64_t status = bit(63) | bit(45) | 0x123456789Aull;
    const auto records = decode_frames(frames_record(frame(8, xy, bit(47), bit(50), status)));
    ASSERT_EQ(records.size(), 1u);
    const rxy_measure_info_t &r = records[0];

    EXPECT_EQ(double(r.r[0]), 1.0);
    EXPECT_EQ(double(r.theta[0]), -90.00000105055241);
    // Twice the 90.00000105 above is 180.00000210, which is past 180; less 360 it gives this
    // value. An angle that rounding carries over the edge therefore comes out negative.
    EXPECT_EQ(double(r.theta[7]), -179.99999789889517);
    EXPECT_EQ(double(r.x[3]), 4.0);
    EXPECT_EQ(double(r.y[3]), -4.0);
    EXPECT_DOUBLE_EQ(double(r.r[3]), std::sqrt(32.0));
    EXPECT_EQ(double(r.osc_freq[0]), 5e7); // 2^47 of 2^48 of the DDS clock
    // Bit 50 lies above the 48 bits of the frequency, so it sets the flag and adds nothing to the
    // frequency.
    EXPECT_EQ(double(r.osc_freq[1]), 0.0);  // only the flag bit set
    EXPECT_EQ(int(r.osc_flag[0]), 0);
    EXPECT_EQ(int(r.osc_flag[1]), 1);
    EXPECT_EQ(uint64_t(r.timestamp), 0x123456789Aull); // 40 bits
    EXPECT_EQ(int(r.status_bit), 1);
    EXPECT_EQ(double(r.x_noise[0]), 0.0);
    EXPECT_EQ(double(r.aux_in[3]), 0.0);
}

TEST_F(manager_test, six_demodulator_frame_leaves_demodulators_seven_and_eight_zero)
{
    use_instrument("VA2041", 1e8);
    manager.configure();
    EXPECT_EQ(manager.frame_variant(), 0);
    // Values for eight demodulators are offered although the frame is built for six, so a 3.0 in
    // slots seven or eight would show that the layout was misread.
    QList<double> xy;
    for (int j = 0; j < 16; ++j)
        xy << 3.0;
    const QByteArray one = frame(6, xy, 0, 0, 77);
    // The two frames are joined without a separator, so the split into records rests on this size.
    // The checks below read the second record, where a wrong stride would show.
    ASSERT_EQ(one.size(), 128);
    const auto records = decode_frames(frames_record(one + one));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(double(records[1].x[5]), 3.0);
    EXPECT_EQ(double(records[1].x[6]), 0.0);
    EXPECT_EQ(double(records[1].r[7]), 0.0);
    EXPECT_EQ(double(records[1].osc_freq[0]), 0.0);
    EXPECT_EQ(uint64_t(records[1].timestamp), 77u);
}

TEST_F(manager_test, model_picks_the_frame_variant)
{
    // The model name must match exactly, case included: "va2041" falls to variant 2, as do an
    // unknown and an empty name.
    const struct {
        const char *model;
        int variant;
    } cases[] = {{"VA2041", 0}, {"ZA2042", 0}, {"DA2011", 1}, {"ZI2012", 1}, {"QZ2021", 2}, {"", 2}, {"va2041", 2}};
    for (const auto &c : cases) {
        use_instrument(c.model);
        manager.configure();
        EXPECT_EQ(manager.frame_variant(), c.variant) << c.model;
    }
}

// Only a repeated time stamp is dropped: a record earlier than the period
// is the instrument's, kept for the spacing to judge.
TEST_F(manager_test, time_stamp_filter_drops_repeats_and_keeps_early_records)
{
    use_instrument("DA2011", 1e6, 1e6); // one tick per microsecond
    // At one tick per microsecond, 1 ms makes the period 1000 ticks, the unit of the stamps below.
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // period 1 ms
    struct filter_case {
        const char *name;
        std::vector<std::vector<uint64_t>> batches; // consecutive runs
        std::vector<uint64_t> kept_last;
    };
    const uint64_t wrap = bit(40);
    // In the wrap case, 500 comes 1000 ticks after 2^40 - 500 when counted modulo 2^40, and 1499
    // comes 999 after that. A stamp is remembered into the next run, so {0, 2000} loses its 0, but
    // by the third run the 0 is accepted again.
    const filter_case cases[] = {
        {"repeat in one batch", {{0, 1000, 1000}}, {0, 1000}},
        {"under 0.99 of the period", {{0, 980, 1990, 2980}}, {0, 980, 1990, 2980}},
        {"exactly one period", {{0, 1000, 2000}}, {0, 1000, 2000}},
        {"40-bit wrap", {{wrap - 500, 500, 1499}}, {wrap - 500, 500, 1499}},
        {"repeat across two batches", {{0}, {0, 2000}}, {2000}},
        {"seen set emptied every second run", {{0}, {2000}, {0}}, {0}},
    };
    for (const filter_case &c : cases) {
        // Five of the six cases start at stamp 0; without this reset, a 0 remembered from the case
        // before could be dropped as a repeat.
        manager.configure();
        std::vector<uint64_t> kept;
        for (const auto &batch : c.batches) {
            std::vector<rxy_measure_info_t> records(batch.size(), rxy_measure_info_t{});
            for (size_t i = 0; i < batch.size(); ++i)
                records[i].timestamp = batch[i];
            const int kept_count = manager.filter_time_stamps(records);
            EXPECT_EQ(size_t(kept_count), records.size()) << c.name;
            // Only the last run is compared, so the stamps of earlier runs are discarded here.
            kept.clear();
            for (const rxy_measure_info_t &r : records)
                kept.push_back(uint64_t(r.timestamp));
        }
        EXPECT_EQ(kept, c.kept_last) << c.name;
    }
}

// The stored divider says 1 ms; the stream may show another period (the
// rate changed, or another instrument is connected, and no configuration
// block has told it yet) or gaps where the instrument left records out.
TEST_F(manager_test, time_stamp_filter_follows_the_stream_and_counts_the_records_it_left_out)
{
    use_instrument("DA2011", 1e6, 1e6); // one tick per microsecond
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000));
    struct spacing_case {
        const char *name;
        std::vector<std::vector<uint64_t>> batches; // consecutive runs
        size_t dropped;                             // records the filter drops
        qint64 left_out;                            // records the instrument left out
    };
    // A jump counts as a gap only if the old period returns after it. From 2000 to 5000 two stamps
    // are missing, 3000 and 4000, and the 6000 that follows confirms it. After 2000, 4000 the
    // stamps 6000 and 8000 keep the new distance, so the period changed and nothing is missing. In
    // the case with two gaps, 1000 to 4000 lacks two and 5000 to 11000 lacks five, seven in all.
    const spacing_case cases[] = {
        {"steady at the stored period", {{0, 1000, 2000, 3000}}, 0, 0},
        {"faster than the stored period", {{0, 10, 20, 30, 40, 50}}, 0, 0},
        {"faster from the second record of a run", {{0, 1000, 1010, 1020, 1030}}, 0, 0},
        {"faster across two runs", {{0, 10, 20}, {30, 40}}, 0, 0},
        {"slower than the stored period", {{0, 3000, 6000, 9000}}, 0, 0},
        {"slower from the last record of a run", {{0, 1000, 2000, 4000}, {6000, 8000}}, 0, 0},
        {"two records left out", {{0, 1000, 2000, 5000, 6000, 7000}}, 0, 2},
        {"a gap told by the next run", {{0, 1000, 2000, 5000}, {6000}}, 0, 2},
        {"two gaps of different length", {{0, 1000, 4000, 5000, 11000, 12000}}, 0, 7},
        {"a gap at the faster period waits for a report", {{0, 10, 20, 30, 70, 80}}, 0, 0},
        {"a repeat is no gap", {{0, 1000, 1000, 2000}}, 1, 0},
        {"an early record between steady ones", {{0, 1000, 1300, 2000, 3000}}, 0, 0},
        {"an older record sent again", {{0, 1000, 2000, 500, 3000}}, 0, 0},
    };
    for (const spacing_case &c : cases) {
        // Forgets the stamps and the spacing learned in the case before, since the cases reuse the
        // same stamps.
        manager.configure();
        size_t offered = 0;
        size_t kept = 0;
        for (const auto &batch : c.batches) {
            std::vector<rxy_measure_info_t> records(batch.size(), rxy_measure_info_t{});
            for (size_t i = 0; i < batch.size(); ++i)
                records[i].timestamp = batch[i];
            offered += batch.size();
            kept += size_t(manager.filter_time_stamps(records));
        }
        // Drops are summed over the runs of a case: with {0, 1000, 1000, 2000}, four are offered
        // and three kept.
        EXPECT_EQ(offered - kept, c.dropped) << c.name;
        // The count comes as a lower and an upper bound, which agree in these cases. Taking it
        // also clears it, so the second call below must give 0.
        const record_spacing::records left_out = manager.take_instrument_dropped_records();
        EXPECT_EQ(left_out.fewest, c.left_out) << c.name;
        EXPECT_EQ(left_out.most, c.left_out) << c.name;
        EXPECT_EQ(manager.take_instrument_dropped_records().most, 0) << c.name;
    }
}

TEST_F(manager_test, divider_zero_drops_only_repeats)
{
    use_instrument("DA2011");
    manager.configure();
    // The test sets no divider, so there is no period to compare with, and stamps one tick apart
    // all pass.
    EXPECT_EQ(filter({5, 5, 6, 6, 7}), (std::vector<uint64_t>{5, 6, 7}));
}

TEST_F(manager_test, missing_dds_clock_drops_only_repeats)
{
    // The divider is set but the clock is 0, so no period can be worked out from the two. The
    // filter must still run and remove the second 1000.
    use_instrument("DA2011", 0.0, 1e6);
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000));
    manager.configure();
    EXPECT_EQ(filter({0, 1000, 1000, 2000}), (std::vector<uint64_t>{0, 1000, 2000}));
}

TEST_F(manager_test, reference_mode_writes_the_set_frequency)
{
    use_instrument("DA2011", 1e8);
    manager.configure();
    std::vector<rxy_measure_info_t> records(2, rxy_measure_info_t{});
    records[0].osc_freq[0] = 10;
    records[0].osc_freq[1] = 20;
    // No reference mode is set yet, so the measured frequencies must come through unchanged.
    manager.apply_reference_frequency(records);
    EXPECT_EQ(double(records[0].osc_freq[0]), 10.0);
    EXPECT_EQ(double(records[0].osc_freq[1]), 20.0);

    // Both settings belong to index 1, so only the second oscillator is overwritten, in each
    // record of the batch. They take effect without another configure().
    set_lock_in(cfg_lock_in_ref_mode, 1, 0, int32_t(1));
    set_lock_in(cfg_lock_in_ref_int_freq, 1, 0, 1234.5);
    manager.apply_reference_frequency(records);
    EXPECT_EQ(double(records[0].osc_freq[0]), 10.0);
    EXPECT_EQ(double(records[0].osc_freq[1]), 1234.5);
    EXPECT_EQ(double(records[1].osc_freq[1]), 1234.5);
}

TEST_F(manager_test, quad_words_decode_in_field_order)
{
    use_instrument("VA2041");
    manager.configure();
    set_scope_source(0, 1); // signed 16-bit samples
    // One word holds four samples, lowest 16 bits first, so this one reads 4, 3, 2, 1.
    QByteArray buffer = adc_record({0x0001000200030004ull});
    manager.parse_packets(buffer);
    std::vector<scope_measure_info_t> samples;
    ASSERT_TRUE(manager.decode_adc_packets(samples));
    ASSERT_EQ(samples.size(), 4u);
    const float step = 0.0003125f;
    for (int k = 0; k < 4; ++k) {
        // The product is taken in float and then widened, to match the decoder exactly: 4 steps
        // give 0.0012499999720603228, not 0.00125. There is no second channel in these words, so
        // second stays 0.
        EXPECT_EQ(samples[k].first, double(float(4 - k) * step)) << k;
        EXPECT_EQ(samples[k].second, 0.0);
    }
    EXPECT_EQ(samples[0].first, 0.0012499999720603228);
}

TEST_F(manager_test, quad_words_use_fourteen_bits_for_source_zero)
{
    use_instrument("ZA2042");
    manager.configure();
    std::vector<scope_measure_info_t> samples;
    // Only bit 13 is set, the sign bit of a 14-bit field. It reads as -8191 steps, about -0.8749,
    // where 16 bits would make it a positive 8192.
    ASSERT_TRUE(manager.convert_adc_words({0x0000000000002000ull}, samples, {0, 0, 0, 0}, false));
    EXPECT_EQ(samples[0].first, double(-8191.0f * 0.0001068115234375f));
}

TEST_F(manager_test, pair_words_pick_the_encoding_per_channel)
{
    use_instrument("DA2011");
    manager.configure();
    set_scope_source(0, 0); // 24-bit
    set_scope_source(1, 2); // 16-bit, and not scaled
    set_lock_in(cfg_lock_in_input_scale, 0, 0, 4.0);
    // Each word holds one sample per channel, the first in the low 32 bits and the second in the
    // high 32. The value sits at the top of its half, so 24 bits are shifted by 8 and 16 bits by
    // 16.
    const uint64_t low = uint64_t(0x7FFFFF) << 8;   // +3.0 in the 24-bit encoding
    const uint64_t high = uint64_t(0x0004) << 16;   // 4 steps in the 16-bit encoding
    QByteArray buffer = adc_record({low | (high << 32)});
    manager.parse_packets(buffer);
    std::vector<scope_measure_info_t> samples;
    ASSERT_TRUE(manager.decode_adc_packets(samples));
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].first, 3.0);
    EXPECT_EQ(samples[0].second, 0.0012499999720603228);
    // Decoding leaves the input scale out; this separate step applies it. 3.0 / 4.0 gives 0.75,
    // while the second channel, with source 2, keeps its value.
    manager.scale_adc_samples(samples);
    EXPECT_EQ(samples[0].first, 0.75);
    EXPECT_EQ(samples[0].second, 0.0012499999720603228);
}

TEST_F(manager_test, scaling_factors_follow_source_and_input_scale)
{
    struct scale_case {
        const char *name;
        QStringList trigger_sources;
        double input_scale; // of signal input 1
        int source2;
        double factor1;
        double factor2;
    };
    // The factor is one over the input scale, so 2.0 gives 0.5, but a scale of 0 gives 1.0 instead
    // of a division by zero. A reference input gives 0.2 whatever the scale. With an empty option
    // list, source 0 still uses the scale of input 1.
    const scale_case cases[] = {
        {"input scale not yet reported", {"Signal In 1", "Signal In 2"}, 0.0, 2, 1.0, 1.0},
        {"input scale applied", {"Signal In 1", "Signal In 2"}, 2.0, 5, 0.5, 1.0},
        {"reference source", {"Ref In 1", "Signal In 2"}, 2.0, 0, 0.2, 0.2},
        {"source past the option list", {}, 4.0, 1, 0.25, 1.0},
    };
    for (const scale_case &c : cases) {
        use_instrument("QZ2021", 1e6, 1e6, c.trigger_sources);
        manager.configure();
        set_scope_source(0, 0);
        set_scope_source(1, c.source2);
        set_lock_in(cfg_lock_in_input_scale, 0, 0, c.input_scale);
        std::vector<scope_measure_info_t> samples{{1.0, 1.0}, {-2.0, 2.0}};
        manager.scale_adc_samples(samples);
        // The second sample is checked so that scaling only the first would fail; its negative
        // value also shows that the sign is kept.
        EXPECT_EQ(samples[1].first, -2.0 * c.factor1) << c.name;
        EXPECT_EQ(samples[1].second, 2.0 * c.factor2) << c.name;
    }
}

TEST_F(manager_test, six_demodulator_scaling_stops_at_a_source_above_one)
{
    use_instrument("VA2041");
    manager.configure();
    // A scale of 2.0 would halve the sample, but in this family a source above 1 is left unscaled,
    // so 1.0 stays.
    set_scope_source(0, 2);
    set_lock_in(cfg_lock_in_input_scale, 0, 0, 2.0);
    std::vector<scope_measure_info_t> samples{{1.0, 0.0}};
    manager.scale_adc_samples(samples);
    EXPECT_EQ(samples[0].first, 1.0);
}

// Builds an answer line whose nth field holds the number n, with the time stamp last, so an
// expected value also names the field it came from. With fields = 1 only the time stamp is left.
QString rall_line(int fields, const QString &time_stamp)
{
    QStringList parts;
    for (int i = 0; i < fields - 1; ++i)
        parts << QString::number(i + 1);
    parts << time_stamp;
    return parts.join(',');
}

TEST_F(manager_test, sweep_lines_fill_demodulators_noise_slots_and_time_stamp)
{
    use_instrument("DA2011");
    manager.configure();
    // Must start at zero: the line has noise values for slots 0 and 4 only, and x_noise[1] is
    // checked to be 0.
    sweep_measure_info_t p{};
    ASSERT_TRUE(manager.parse_sweep_line(rall_line(43, "8589934592"), p));
    EXPECT_EQ(double(p.x[0]), 1.0);
    EXPECT_EQ(double(p.y[0]), 2.0);
    EXPECT_EQ(double(p.r[0]), 3.0);
    // Eight demodulators take four fields each, x, y, r and theta, so the last theta is field 32
    // and the noise values start at field 33.
    EXPECT_EQ(double(p.theta[7]), 32.0);
    EXPECT_EQ(double(p.x_noise[0]), 33.0);
    EXPECT_EQ(double(p.y_noise[0]), 34.0);
    EXPECT_EQ(double(p.x_noise[4]), 35.0);
    EXPECT_EQ(double(p.y_noise[4]), 36.0);
    EXPECT_EQ(double(p.x_noise[1]), 0.0);
    EXPECT_EQ(double(p.osc_freq[1]), 38.0);
    EXPECT_EQ(double(p.aux_in[3]), 42.0);
    EXPECT_EQ(uint64_t(p.timestamp), 8589934592ull); // above 32 bits
}

TEST_F(manager_test, sweep_line_field_counts_by_family)
{
    struct count_case {
        const char *model;
        int fields;
        bool accepted;
        double last_theta; // theta of the family's last demodulator
    };
    // DA2011 takes exactly 43 fields. VA2041 takes 33 or 43, and its sixth theta is field 24 in
    // both. A refused line leaves theta at zero.
    const count_case cases[] = {
        {"DA2011", 43, true, 32}, {"DA2011", 33, false, 0}, {"DA2011", 42, false, 0},
        {"DA2011", 44, false, 0}, {"VA2041", 33, true, 24}, {"VA2041", 43, true, 24},
        {"VA2041", 1, false, 0},
    };
    for (const count_case &c : cases) {
        use_instrument(c.model);
        manager.configure();
        sweep_measure_info_t p{};
        EXPECT_EQ(manager.parse_sweep_line(rall_line(c.fields, "5"), p), c.accepted) << c.model << c.fields;
        // Converting to QString compares the text; comparing the two char pointers would compare
        // addresses.
        const int last = QString(c.model) == "VA2041" ? 5 : 7;
        EXPECT_EQ(double(p.theta[last]), c.last_theta) << c.model << c.fields;
    }
}

// Infinities and NaN are no decimal numbers either: none reaches a sweep
// point, its chart or its file.
TEST_F(manager_test, unreadable_sweep_fields_read_as_zero)
{
    use_instrument("VA2041");
    manager.configure();
    for (const char *field : {"abc", "", "inf", "-inf", "+INF", "nan", "NaN", "infinity", "1e999", "-1e400"}) {
        SCOPED_TRACE(field);
        sweep_measure_info_t p{};
        // The time stamp is unsigned, so "-1" must read as 0 and not wrap to a huge stamp.
        QString line = rall_line(33, "-1");
        // The first field is the single character "1", so replacing one character swaps the whole
        // field. The 2.0 in y shows that the bad field does not disturb its neighbours.
        line.replace(0, 1, field);
        ASSERT_TRUE(manager.parse_sweep_line(line, p));
        EXPECT_EQ(double(p.x[0]), 0.0);
        EXPECT_EQ(double(p.y[0]), 2.0);
        EXPECT_EQ(uint64_t(p.timestamp), 0u);
    }
}

// Every answer gives one point in arrival order; one that cannot be read
// keeps its place as a point marked unreadable, which no line read gives.
TEST_F(manager_test, rall_answers_become_sweep_points_in_order_and_configs_pass_through)
{
    use_instrument("DA2011");
    manager.configure();
    // The middle answer has 3 fields where this model needs 43, so it cannot be read.
    QByteArray buffer = named_record("RALL", "1", rall_line(43, "9").toUtf8())
        + named_record("RALL", "2", "1,2,3") + named_record("RALL", "3", rall_line(43, "11").toUtf8())
        + named_record("mult-config", "4", QByteArray("\0\1", 2));
    manager.parse_packets(buffer);

    std::vector<sweep_measure_info_t> points;
    EXPECT_TRUE(manager.decode_sweep_packets(points));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(uint64_t(points[0].timestamp), 9u);
    EXPECT_FALSE(is_unreadable_sweep_point(points[0]));
    EXPECT_TRUE(is_unreadable_sweep_point(points[1]));
    EXPECT_EQ(uint64_t(points[2].timestamp), 11u);
    EXPECT_FALSE(is_unreadable_sweep_point(points[2]));
    // The first call took the points out, so a second one finds nothing and returns false. The
    // configuration block is still waiting after both.
    EXPECT_FALSE(manager.decode_sweep_packets(points));

    QVector<config_data_struct::config_packet_struct_info> configs;
    EXPECT_TRUE(manager.collect_config_packets(configs));
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs[0].number, 4);
    // The length is given because the payload starts with a zero byte, where a plain string
    // literal would end.
    EXPECT_EQ(configs[0].payload, QByteArray("\0\1", 2));
    EXPECT_FALSE(manager.collect_config_packets(configs));
}

} // namespace
