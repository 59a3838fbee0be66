/*
 * Checks how one process-wide instrument_description record is handed to holders that keep their
 * own copy. A parse rewrites that record under instrument_description_mutex(), and
 * instrument_description_copy() returns a snapshot marked valid while the record's own flag stays
 * false. The record outlives each test, so a test that reads it parses a fixture into it first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMutexLocker>

#include <atomic>
#include <thread>

#include "model/instrument_description_reader.h"

namespace {

// An unreadable file gives an empty array, which the parser refuses, so a missing fixture shows as
// a failed parse_into_instance().
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(LOCKIN_TEST_DATA_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the link controller does on connect.
bool parse_into_instance(const QByteArray &json)
{
    // Held until the parse has finished, so that the record is not replaced while another thread
    // holding the mutex reads it.
    QMutexLocker lock(&instrument_description_mutex());
    return instrument_description_parse_json(instrument_description_instance(), json);
}

TEST(instrument_description, holder_starts_invalid_and_empty)
{
    const instrument_description holder;
    EXPECT_FALSE(holder.valid);
    EXPECT_TRUE(holder.model.isEmpty());
    EXPECT_EQ(holder.instrument_channels, 0);
    EXPECT_EQ(holder.dds_clock, 0.0);
    // Zero until something is parsed: the 1.0 used for a missing amplitude comes from the parser,
    // so check valid before dividing by it.
    EXPECT_EQ(holder.adc_amplitude, 0.0);
    EXPECT_TRUE(holder.lock_in.demodulators.isEmpty());
    EXPECT_TRUE(holder.modulation_channels.isEmpty());
    EXPECT_FALSE(holder.lock_in.demodulators.contains(instrument_channel_key(0)));
}

TEST(instrument_description, copy_is_valid_and_keeps_its_contents_after_a_reparse)
{
    ASSERT_TRUE(parse_into_instance(fixture("da2011_capability.json")));
    instrument_description holder;
    holder = instrument_description_copy(instrument_description_instance());
    EXPECT_TRUE(holder.valid);
    EXPECT_FALSE(instrument_description_instance().valid);

    ASSERT_TRUE(parse_into_instance(fixture("va2041_capability.json")));
    EXPECT_EQ(instrument_description_instance().model, "VA2041");
    EXPECT_EQ(holder.model, "DA2011");
    EXPECT_EQ(holder.lock_in.demodulators.size(), 8);
    EXPECT_EQ(holder.lock_in.freq_combines.size(), 8);
    EXPECT_EQ(holder.loop_bandwidth_modes.size(), 3);
    EXPECT_EQ(holder.modulation_channels.size(), 2);
}

// Every holder copies on every connect: the copy must share the containers.
TEST(instrument_description, copy_shares_container_data_instead_of_deep_copying)
{
    ASSERT_TRUE(parse_into_instance(fixture("da2011_capability.json")));
    // Must be const: on a non-const record first() and last() could detach the map from its shared
    // data, and the isSharedWith() checks would fail.
    const instrument_description &source = instrument_description_instance();
    const instrument_description copy = instrument_description_copy(source);
    EXPECT_TRUE(copy.lock_in.demodulators.isSharedWith(source.lock_in.demodulators));
    EXPECT_TRUE(copy.scope.sample_rate_h.isSharedWith(source.scope.sample_rate_h));
    EXPECT_TRUE(copy.modulation_channels.isSharedWith(source.modulation_channels));
    // and the section entries of one section share their lists too
    EXPECT_TRUE(source.lock_in.demodulators.first().filter_slope.isSharedWith(
        source.lock_in.demodulators.last().filter_slope));
}

TEST(instrument_description, failed_parse_keeps_the_process_wide_record)
{
    ASSERT_TRUE(parse_into_instance(fixture("va2041_capability.json")));
    EXPECT_FALSE(parse_into_instance("{\"MODEL\": \"DA2011\""));
    EXPECT_EQ(instrument_description_copy(instrument_description_instance()).model, "VA2041");
}

// Copies taken while the link thread re-parses are whole snapshots of one
// model or the other, never a mixture.
TEST(instrument_description, copies_taken_during_reparses_are_consistent)
{
    const QByteArray da = fixture("da2011_capability.json");
    const QByteArray va = fixture("va2041_capability.json");
    ASSERT_TRUE(parse_into_instance(da));

    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Even rounds parse VA2041, so the first round already changes the DA2011 record parsed
        // above.
        for (int i = 0; i < 40; ++i)
            parse_into_instance(i % 2 ? da : va);
        done = true;
    });
    int copies = 0;
    int mixed = 0;
    // The second condition makes sure of at least one copy, even if the writer finishes before the
    // loop starts.
    while (!done || copies == 0) {
        const instrument_description copy = instrument_description_copy(instrument_description_instance());
        const bool da2011 = copy.model == "DA2011";
        // DA2011 goes with 8 demodulators and filled freq_combines, VA2041 with 6 and none.
        // isEmpty() equal to da2011 is therefore the mismatch, for either model.
        if (copy.lock_in.demodulators.size() != (da2011 ? 8 : 6) || copy.lock_in.freq_combines.isEmpty() == da2011)
            ++mixed;
        ++copies;
    }
    writer.join();
    EXPECT_EQ(mixed, 0) << "of " << copies << " copies";
}

} // namespace
