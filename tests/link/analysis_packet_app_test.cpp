#include "link/analysis_packet_app.h"
#include "link/analysis_packet_manager.h"
#include "link/analysis_packet_thread.h"
#include "link/command_ledger.h"
#include "link/communication_app.h"
#include "model/app_log.h"
#include "model/data_loss_watch.h"

#include "config_block_bytes.h"
#include "fake_link_operations.h"
#include "instrument_fixture.h"
#include "stream_bytes.h"
#include "tests/common/allocated_bytes.h"
#include "tests/common/hang_watchdog.h"
#include "tests/common/loss_quiet_span.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

using namespace stream_bytes;

namespace {

using batch_ptr = QSharedPointer<app_measure_signal_info_t>;

class app_test : public instrument_fixture {
protected:
    static void SetUpTestSuite()
    {
        qRegisterMetaType<batch_ptr>("QSharedPointer<app_measure_signal_info_t>");
        qRegisterMetaType<app_config_signal_info_t>("app_config_signal_info_t");
        qRegisterMetaType<QVector<config_data_struct::config_packet_struct_info>>(
            "QVector<config_data_struct::config_packet_struct_info>");
    }

    void SetUp() override
    {
        // The parser logs what it discards; keep that out of the source tree.
        ASSERT_TRUE(dir.isValid());
        old_dir = QDir::currentPath();
        QDir::setCurrent(dir.path());
        use_instrument("DA2011", 1e6, 1e6);
        app.interface_build_slot(QString());
    }
    void TearDown() override
    {
        QDir::setCurrent(old_dir);
        instrument_fixture::TearDown();
    }

    // One parse tick and one emit tick.
    // Episodes end after their clean passes alone: the tests count passes.
    const loss_quiet_span clean_passes_only{0};

    void pass(const QByteArray &bytes) { pass_to(app, bytes); }
    static void pass_to(analysis_packet_app &to, const QByteArray &bytes)
    {
        to.analysis_packet_app_receive_data_packet_slot(bytes);
        to.step();
        to.step();
    }

    static QByteArray frames(std::initializer_list<uint64_t> stamps)
    {
        QByteArray bytes;
        for (uint64_t s : stamps)
            bytes += frame(8, {1.0, 2.0}, 0, 0, s);
        return frames_record(bytes);
    }

    static batch_ptr batch_at(const QSignalSpy &spy, int i) { return spy.at(i).at(0).value<batch_ptr>(); }

    // A configuration report of the record rate divider (one tick per
    // microsecond: the period in microseconds), as the instrument sends it
    // among its records.
    static QByteArray report(int divider)
    {
        using namespace config_block_bytes;
        const std::map<int, int> counts{{11, 1}};
        QByteArray block = sectioned_block(counts);
        put(block, section_offset(counts, 11, 0), wire::i32, divider);
        return named_record("mult-config", "1", block);
    }

    // The stream of a 1 kHz instrument (one tick per microsecond) from a
    // report on: `records` frames records of `per_record` records each, one
    // passed after every `gap` left out, a report every 500 ms, and each
    // record listed in `damaged` with byte `byte` of its kind chunk set to
    // `value`; then 1 ms records again. Cut in passes of 100 ms.
    struct damaged_stream {
        std::vector<QByteArray> passes;
        int records_sent = 0;
    };
    static damaged_stream with_damaged_heads(int gap, int records, int per_record, const std::set<int> &damaged,
                                             int byte, char value = '?')
    {
        const uint64_t spacing = uint64_t(gap + 1) * 1000;
        const int per_pass = std::max(1, int(100000 / spacing) / per_record);
        const int per_report = std::max(1, int(500000 / spacing) / per_record);
        damaged_stream stream{{frames({0, 1000, 2000, 3000}) + report(1000)}, 4};
        uint64_t stamp = 3000;
        for (int r = 0; r < records; ++r) {
            if (r % per_pass == 0)
                stream.passes.emplace_back();
            QByteArray bytes;
            for (int i = 0; i < per_record; ++i)
                bytes += frame(8, {1.0, 2.0}, 0, 0, stamp += spacing);
            QByteArray record = frames_record(bytes);
            if (damaged.count(r) != 0)
                record[byte] = value;
            stream.passes.back() += record;
            if ((r + 1) % per_report == 0)
                stream.passes.back() += report(1000);
        }
        stream.records_sent += records * per_record;
        for (int clean = 0; clean <= loss_episode::default_clean_reads_to_end; ++clean) {
            stream.passes.push_back(frames({stamp + 1000, stamp + 2000, stamp + 3000}));
            stamp += 3000;
            stream.records_sent += 3;
        }
        return stream;
    }

    // A line written as the link writes it: the ledger has it before the
    // write, then `to` hears of its texts.
    static void write_line(analysis_packet_app &to, const QStringList &texts)
    {
        command_ledger::of_link().writing(texts, 0);
        to.texts_written(texts);
    }

    QTemporaryDir dir;
    QString old_dir;
    analysis_packet_app app;
};

TEST_F(app_test, no_data_means_no_parse_and_no_signal)
{
    QSignalSpy xy(&app, &analysis_packet_app::xy_packet_anaylysis_finish_send);
    QSignalSpy lose(&app, &analysis_packet_app::data_lose_signal);
    for (int i = 0; i < 4; ++i)
        app.step();
    EXPECT_EQ(xy.count(), 0);
    EXPECT_EQ(lose.count(), 0);
}

// The analysis thread's timer sleeps while the app is idle and wakes on work_queued.
TEST_F(app_test, idle_until_bytes_arrive_and_again_once_their_batches_are_out)
{
    QSignalSpy queued(&app, &analysis_packet_app::work_queued);
    EXPECT_TRUE(app.idle());
    const QByteArray second = frames({2000});
    app.analysis_packet_app_receive_data_packet_slot(frames({1000}) + second.left(40));
    EXPECT_EQ(queued.count(), 1);
    EXPECT_FALSE(app.idle());
    app.step(); // parse
    EXPECT_FALSE(app.idle());
    app.step(); // emit
    // An unfinished record keeps the steps going, so a stalled one can be given up.
    EXPECT_FALSE(app.idle());
    app.analysis_packet_app_receive_data_packet_slot(second.mid(40));
    EXPECT_EQ(queued.count(), 2);
    app.step();
    app.step();
    EXPECT_TRUE(app.idle());
}

// A stream that stops a few bytes into a header: the leftover bytes cannot
// start a record, and once they have waited the stall limit the steps rest.
TEST_F(app_test, a_stream_that_stops_inside_a_header_lets_the_steps_rest_again)
{
    QSignalSpy xy(&app, &analysis_packet_app::xy_packet_anaylysis_finish_send);
    app.analysis_packet_app_receive_data_packet_slot(frames({1000}) + "0000000");
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            app.step();
            return app.idle();
        },
        watchdog_ms));
    EXPECT_EQ(xy.count(), 1);
}

TEST_F(app_test, parse_and_emit_alternate_and_emit_one_batch_per_kind)
{
    QSignalSpy xy(&app, &analysis_packet_app::xy_packet_anaylysis_finish_send);
    QSignalSpy adc(&app, &analysis_packet_app::adc_packet_anaylysis_finish_send);
    QSignalSpy sweep(&app, &analysis_packet_app::sweep_packet_anaylysis_finish_send);
    QSignalSpy config(&app, &analysis_packet_app::config_packet_anaylysis_finish_send);
    app.analysis_packet_app_receive_data_packet_slot(frames({1000, 2000, 3000}) + adc_record({1, 2}));
    app.step();
    EXPECT_EQ(xy.count(), 0); // parse tick
    app.step();
    ASSERT_EQ(xy.count(), 1);
    EXPECT_EQ(adc.count(), 1);
    EXPECT_EQ(sweep.count(), 0);
    EXPECT_EQ(config.count(), 0);

    const batch_ptr batch = batch_at(xy, 0);
    ASSERT_TRUE(batch);
    EXPECT_EQ(int(batch->type), 1);
    EXPECT_EQ(int64_t(batch->magic), 123456789);
    EXPECT_EQ(uint32_t(batch->size), 1335u);
    EXPECT_EQ(uint32_t(batch->count), 3u);
    rxy_measure_info_t third;
    std::memcpy(&third, batch->data() + 2 * sizeof(rxy_measure_info_t), sizeof third);
    EXPECT_EQ(uint64_t(third.timestamp), 3000u);
    EXPECT_EQ(double(third.y[0]), 2.0);

    const batch_ptr samples = batch_at(adc, 0);
    ASSERT_TRUE(samples);
    EXPECT_EQ(int(samples->type), 2);
    EXPECT_EQ(uint32_t(samples->count), 2u);
    EXPECT_EQ(uint32_t(samples->size), 32u);

    app.step(); // buffer empty: nothing to parse
    app.step();
    EXPECT_EQ(xy.count(), 1);
}

TEST_F(app_test, batch_block_is_header_and_packed_records)
{
    rxy_measure_info_t records[3] = {};
    for (int i = 0; i < 3; ++i)
        records[i].timestamp = uint64_t(i + 1);
    const batch_ptr batch = make_measure_batch(1, records, 3, sizeof(rxy_measure_info_t));
    ASSERT_TRUE(batch);
    EXPECT_EQ(uint32_t(batch->size), 1335u);
    EXPECT_EQ(uint32_t(batch->count), 3u);
    EXPECT_EQ(app_measure_signal_info_t::header_bytes + batch->size, 1359u);
    EXPECT_EQ(batch->data() - reinterpret_cast<const char *>(batch.data()), 24);
    EXPECT_EQ(std::memcmp(batch->data(), records, sizeof records), 0);
    EXPECT_FALSE(make_measure_batch(1, records, 0, sizeof(rxy_measure_info_t)));
}

TEST_F(app_test, frames_all_filtered_out_still_emit_a_null_batch)
{
    QSignalSpy xy(&app, &analysis_packet_app::xy_packet_anaylysis_finish_send);
    pass(frames({1000}));
    pass(frames({1000}));
    ASSERT_EQ(xy.count(), 2);
    EXPECT_TRUE(batch_at(xy, 0));
    EXPECT_FALSE(batch_at(xy, 1));
}

// An answer line that cannot be read still answers its query: the sweeper
// gets it, marked unreadable, in its place among the answers.
TEST_F(app_test, sweep_line_of_wrong_field_count_still_arrives_as_an_unreadable_answer)
{
    QSignalSpy sweep(&app, &analysis_packet_app::sweep_packet_anaylysis_finish_send);
    QSignalSpy config(&app, &analysis_packet_app::config_packet_anaylysis_finish_send);
    pass(named_record("RALL", "1", "1,2,3") + named_record("mult-config", "2", "abc"));
    ASSERT_EQ(sweep.count(), 1);
    const batch_ptr batch = batch_at(sweep, 0);
    ASSERT_TRUE(batch);
    EXPECT_EQ(int(batch->type), app_measure_signal_info_t::type_sweep_point);
    ASSERT_EQ(uint32_t(batch->count), 1u);
    sweep_measure_info_t point;
    std::memcpy(&point, batch->data(), sizeof point);
    EXPECT_TRUE(is_unreadable_sweep_point(point));
    ASSERT_EQ(config.count(), 1);
    const auto packets = config.at(0).at(0).value<QVector<config_data_struct::config_packet_struct_info>>();
    ASSERT_EQ(packets.size(), 1);
    EXPECT_EQ(packets[0].payload, QByteArray("abc"));
}

// The instrument answers each command line with a status line, in order
// with its answers: every answer goes out with the last line of its
// connection the instrument had taken before it (command_ledger), just
// ahead of its batch. A refused line was taken too, and so was a bare query
// answered before; the lines of a new connection count from the first.
TEST_F(app_test, each_sweep_answer_goes_out_with_the_last_line_taken_before_it_on_its_connection)
{
    QStringList heard;
    QVector<quint64> lines_taken;
    QObject::connect(&app, &analysis_packet_app::sweep_answer_lines_taken_send, [&](const QVector<quint64> &taken) {
        heard << QStringLiteral("lines taken");
        lines_taken += taken;
    });
    QObject::connect(&app, &analysis_packet_app::sweep_packet_anaylysis_finish_send, [&](const batch_ptr &batch) {
        heard << QStringLiteral("batch of %1").arg(batch ? batch->count : 0);
    });
    for (const char *line : {"PHAS1,5;", "RALL?;", "PHAS1,6;", "PHAS1,7;", "PHAS1,8;", "RALL?;"})
        write_line(app, {QString::fromLatin1(line)});
    const QByteArray answer = named_record("RALL", "1", "1,2,3");
    app.analysis_packet_app_receive_data_packet_slot("success\r" + answer + "success\rfail\rsuccess\r" + answer);
    command_ledger::of_link().begin_connection();
    app.mark_connection_start();
    for (const char *line : {"PHAS1,9;", "RALL?;", "RALL?;"})
        write_line(app, {QString::fromLatin1(line)});
    app.analysis_packet_app_receive_data_packet_slot("success\r" + answer + answer);
    app.step();
    app.step();
    EXPECT_EQ(heard, (QStringList{"lines taken", "batch of 4"}));
    EXPECT_EQ(lines_taken, (QVector<quint64>{1, 5, 1, 2}));
}

// Each configuration block goes out with where it stood in the stream: its
// connection, its number on it, and the last line the instrument had taken
// before it, "success" and "fail" alike answering a line and the bare query
// before a line taken with it. A block of the connection before, parsed once
// the next one began, keeps its own connection's place.
TEST_F(app_test, each_config_block_goes_out_with_its_place_among_the_lines_taken_on_its_connection)
{
    using place = std::tuple<quint64, quint64, quint64>;
    QVector<place> placed;
    QObject::connect(&app, &analysis_packet_app::config_packet_anaylysis_finish_send,
                     [&](const QVector<config_data_struct::config_packet_struct_info> &packets) {
                         for (const config_data_struct::config_packet_struct_info &packet : packets)
                             placed << place{packet.connection, packet.sequence, packet.lines_taken};
                     });
    const auto block = [](const QByteArray &number) { return named_record("mult-config", number, "abc"); };
    const quint64 first = command_ledger::of_link().begin_connection();
    app.mark_connection_start();
    for (const char *line : {"PHAS1,5;", "OSSI8;", "RALL?;", "PHAS1,6;", "PHAS1,7;"})
        write_line(app, {QString::fromLatin1(line)});
    pass(block("1") + "success\r" + block("2") + "fail\r" + block("3") + "success\rsuccess\r" + block("4"));
    EXPECT_EQ(placed, (QVector<place>{{first, 1, 0}, {first, 2, 1}, {first, 3, 2}, {first, 4, 5}}));

    placed.clear();
    app.analysis_packet_app_receive_data_packet_slot(block("5"));
    const quint64 second = command_ledger::of_link().begin_connection();
    app.mark_connection_start();
    write_line(app, {QStringLiteral("HTON1;")});
    pass(block("6") + "success\r" + block("7"));
    EXPECT_EQ(placed, (QVector<place>{{first, 5, 5}, {second, 1, 0}, {second, 2, 1}}));
}

// The batches of records and raw samples are divided where a configuration
// block stood among them, and each tells the blocks of its connection that
// stood before its first record: the windows know which report came after
// which record.
TEST_F(app_test, each_batch_tells_the_configuration_blocks_that_stood_before_it)
{
    QStringList received;
    QObject::connect(&app, &analysis_packet_app::xy_packet_anaylysis_finish_send, [&](const batch_ptr &batch) {
        received << QStringLiteral("records %1 after %2").arg(batch ? batch->count : 0).arg(batch ? batch->blocks_before : 0);
    });
    QObject::connect(&app, &analysis_packet_app::adc_packet_anaylysis_finish_send, [&](const batch_ptr &batch) {
        received << QStringLiteral("samples %1 after %2").arg(batch ? batch->count : 0).arg(batch ? batch->blocks_before : 0);
    });
    const auto block = [](const QByteArray &number) { return named_record("mult-config", number, "abc"); };
    command_ledger::of_link().begin_connection();
    app.mark_connection_start();
    pass(frames({1000, 2000}) + adc_record({1}) + block("1") + frames({3000}) + adc_record({2, 3}) + block("2")
         + block("3") + frames({4000}));
    pass(frames({5000}));
    EXPECT_EQ(received, (QStringList{"records 2 after 0", "records 1 after 1", "records 1 after 3",
                                     "samples 1 after 0", "samples 2 after 1", "records 1 after 3"}));
}

// The sweeper's next value waits for its query's answer, so an answer goes
// out in the step that parses it; the stream's records keep their own step.
TEST_F(app_test, a_query_answer_goes_out_in_the_step_that_parses_it)
{
    QSignalSpy xy(&app, &analysis_packet_app::xy_packet_anaylysis_finish_send);
    QSignalSpy sweep(&app, &analysis_packet_app::sweep_packet_anaylysis_finish_send);
    app.analysis_packet_app_receive_data_packet_slot(frames({1000}));
    app.step();
    EXPECT_EQ(xy.count(), 0);
    app.step();
    EXPECT_EQ(xy.count(), 1);

    app.analysis_packet_app_receive_data_packet_slot(named_record("RALL", "1", "1,2,3"));
    app.step();
    ASSERT_EQ(sweep.count(), 1);
    app.step();
    app.step();
    EXPECT_EQ(sweep.count(), 1);
    EXPECT_TRUE(app.idle());
}

// Once the link has written a query, the bytes that come are stepped at
// once and parsed whatever the phase, so the answer goes out in the very
// next step; texts that ask nothing change nothing, and once the answer has
// gone the stream's records keep their alternate steps.
TEST_F(app_test, bytes_after_a_query_are_stepped_at_once_and_its_answer_sent_in_that_step)
{
    QSignalSpy xy(&app, &analysis_packet_app::xy_packet_anaylysis_finish_send);
    QSignalSpy sweep(&app, &analysis_packet_app::sweep_packet_anaylysis_finish_send);
    QSignalSpy woken(&app, &analysis_packet_app::answer_may_have_come);
    app.texts_written({QStringLiteral("SLVL0.2;"), QStringLiteral("HTSI3;")});
    app.analysis_packet_app_receive_data_packet_slot(frames({1000}));
    EXPECT_EQ(woken.count(), 0);
    app.step(); // parsed; its records go out next step

    app.texts_written({QStringLiteral("RALL?;")});
    app.analysis_packet_app_receive_data_packet_slot(frames({1001}) + named_record("RALL", "1", "1,2,3"));
    EXPECT_EQ(woken.count(), 1);
    app.step();
    EXPECT_EQ(sweep.count(), 1);
    EXPECT_TRUE(app.idle());

    const int records_sent = xy.count();
    app.analysis_packet_app_receive_data_packet_slot(frames({1002}));
    EXPECT_EQ(woken.count(), 1);
    app.step();
    EXPECT_EQ(xy.count(), records_sent);
    app.step();
    EXPECT_GT(xy.count(), records_sent);
    EXPECT_EQ(sweep.count(), 1);
}

// A steady overload discards in most passes, with clean ones between: the
// state is raised once and lowered only after a run of clean passes.
TEST_F(app_test, data_loss_is_raised_and_lowered_once_per_episode)
{
    QSignalSpy lose(&app, &analysis_packet_app::data_lose_signal);
    auto event_text = [&lose](int i) {
        const auto info = lose.at(i).at(0).value<app_config_signal_info_t>();
        EXPECT_EQ(info.type, 10);
        EXPECT_EQ(info.events.size(), 1);
        EXPECT_EQ(info.events.value(0).first, app_event_data_lose);
        return info.events.value(0).second;
    };
    pass(adc_record({1}));
    EXPECT_EQ(lose.count(), 0); // clean from the start
    pass("garbage!" + adc_record({1}));
    ASSERT_EQ(lose.count(), 1);
    EXPECT_EQ(event_text(0), QString("1"));
    pass("more garbage" + adc_record({1}));
    EXPECT_EQ(lose.count(), 1);
    for (int round = 0; round < 3; ++round) {
        for (int clean = 0; clean < loss_episode::default_clean_reads_to_end - 1; ++clean)
            pass(adc_record({1}));
        pass("garbage again" + adc_record({1}));
    }
    EXPECT_EQ(lose.count(), 1);
    for (int clean = 0; clean < loss_episode::default_clean_reads_to_end; ++clean)
        pass(adc_record({1}));
    ASSERT_EQ(lose.count(), 2);
    EXPECT_EQ(event_text(1), QString("0"));
    pass("garbage once more" + adc_record({1}));
    ASSERT_EQ(lose.count(), 3);
    EXPECT_EQ(event_text(2), QString("1"));
}

// Records the instrument left out (its time stamps jump by whole periods)
// are lost as surely as bytes dropped here: the data-loss state is raised
// once for the episode. A rate the stored divider does not know yet keeps
// every record and raises nothing; its gaps are told once it is reported.
TEST_F(app_test, records_the_instrument_left_out_raise_the_data_loss_state_once_per_episode)
{
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms, one tick per microsecond
    QSignalSpy losing(&data_loss_watch::instance(), &data_loss_watch::losing_changed);
    QSignalSpy xy(&app, &analysis_packet_app::xy_packet_anaylysis_finish_send);
    const auto records_sent = [&xy] {
        uint32_t count = 0;
        for (int i = 0; i < xy.count(); ++i)
            count += batch_at(xy, i) ? uint32_t(batch_at(xy, i)->count) : 0u;
        return count;
    };
    pass(frames({0, 1000, 2000}));
    pass(frames({2010, 2020, 2030, 2040})); // ten times the stored rate
    pass(frames({2050, 2060, 2070}));
    EXPECT_EQ(losing.count(), 0);
    EXPECT_EQ(records_sent(), 10u);

    pass(report(10) + frames({2080, 2500, 2510})); // reported: 41 records left out
    ASSERT_EQ(losing.count(), 1);
    EXPECT_TRUE(losing.at(0).at(0).toBool());
    pass(frames({2520, 2900, 2910})); // within the same episode
    EXPECT_EQ(losing.count(), 1);
    uint64_t stamp = 2910;
    for (int clean = 0; clean < loss_episode::default_clean_reads_to_end; ++clean) {
        stamp += 10;
        pass(frames({stamp}));
    }
    ASSERT_EQ(losing.count(), 2);
    EXPECT_FALSE(losing.at(1).at(0).toBool());
    EXPECT_EQ(records_sent(), 16u + loss_episode::default_clean_reads_to_end);
}

// An episode of the instrument's drops is logged when it starts and, with
// its total, when it ends; the sentence for the COM light follows it.
TEST_F(app_test, an_instrument_drop_episode_is_logged_with_its_start_end_and_total)
{
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
    QSignalSpy told(&app, &analysis_packet_app::instrument_drops_signal);
    const auto log_lines = [] {
        QFile log(app_log_file_path());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)
                                             : QStringList();
    };
    pass(frames({0, 1000, 2000}));
    pass(frames({3000, 53000, 103000, 104000})); // equal gaps around one record: 98
    ASSERT_EQ(log_lines().size(), 1);
    EXPECT_TRUE(log_lines().at(0).contains(QRegularExpression(
        "WARN  : 'the instrument began dropping records for want of room on the link at "
        "\\d\\d:\\d\\d:\\d\\d: 98 in the first gaps'")))
        << log_lines().at(0).toStdString();
    ASSERT_EQ(told.count(), 1);
    EXPECT_TRUE(told.at(0).at(0).toString().startsWith("The instrument is dropping records for want of room on the "
                                                       "link: 98 since "));
    pass(frames({105000, 107000, 108000})); // one more
    EXPECT_EQ(log_lines().size(), 1);
    uint64_t stamp = 108000;
    for (int clean = 0; clean < loss_episode::default_clean_reads_to_end; ++clean)
        pass(frames({stamp += 1000}));
    const QStringList lines = log_lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).contains(QRegularExpression(
        "WARN  : 'the instrument dropped 99 records for want of room on the link from "
        "\\d\\d:\\d\\d:\\d\\d to \\d\\d:\\d\\d:\\d\\d'$")))
        << lines.at(1).toStdString();
    EXPECT_TRUE(told.last().at(0).toString().startsWith("The instrument dropped 99 records for want of room on the "
                                                        "link from "));
    EXPECT_EQ(app.instrument_drops().episode_total(), 99);
}

// A hole across the console's rate command (1 kHz -> 100 Hz) holds none
// at the fewest (the instrument may have set a rate alone after its last
// record) and at the most the records that fill it at the shorter period:
// the episode tells both, in its log lines and its sentence for the COM
// light, and the exact gaps added later keep it so.
TEST_F(app_test, a_count_in_doubt_is_told_with_both_bounds)
{
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
    QSignalSpy told(&app, &analysis_packet_app::instrument_drops_signal);
    pass(frames({0, 1000, 2000}));
    write_line(app, {QStringLiteral("HTSI10000;")});
    pass("success\r" + frames({502000, 512000, 522000})); // a hole of 500 ms: 0 to 499
    ASSERT_EQ(told.count(), 1);
    EXPECT_TRUE(told.at(0).at(0).toString().startsWith("The instrument is dropping records for want of room on the "
                                                       "link: at least 0 and up to 499 since "))
        << told.at(0).at(0).toString().toStdString();
    pass(frames({542000, 552000})); // one more, exact
    uint64_t stamp = 552000;
    for (int clean = 0; clean < loss_episode::default_clean_reads_to_end; ++clean)
        pass(frames({stamp += 10000}));
    EXPECT_TRUE(told.last().at(0).toString().startsWith("The instrument dropped at least 1 and up to 500 records for "
                                                        "want of room on the link from "))
        << told.last().at(0).toString().toStdString();
    QFile log(app_log_file_path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("link at ")) && logged.contains(": at least 0 and up to 499 in the first gaps"))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(
        QStringLiteral("the instrument dropped at least 1 and up to 500 records for want of room on the link from ")))
        << logged.toStdString();
}

// Where the fewest records missing is none, some may still be: the light
// goes red and the count is told with both bounds, never as an exact one.
// At 1 kHz, reports every 500 ms, 20 gaps of 49 records with the console's
// switch-on 400 ms in (a window opened): the gaps before it may have been
// the instrument's own slower rate, the spacing across it a time the
// instrument was off; those after it are gaps, as the next report shows.
TEST_F(app_test, records_that_may_be_missing_light_the_loss_and_are_never_told_as_an_exact_count)
{
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
    QSignalSpy losing(&data_loss_watch::instance(), &data_loss_watch::losing_changed);
    QSignalSpy told(&app, &analysis_packet_app::instrument_drops_signal);
    pass(frames({0, 1000, 2000}) + report(1000));
    uint64_t stamp = 2000;
    const auto gaps = [&stamp](int count) {
        QByteArray bytes;
        for (int i = 0; i < count; ++i)
            bytes += frames({stamp += 50000});
        return bytes;
    };
    pass(gaps(8));
    EXPECT_EQ(told.count(), 0) << "told before the switch-on or a report";
    write_line(app, {QStringLiteral("HTON1;")});
    pass("success\r" + gaps(1));
    ASSERT_EQ(losing.count(), 1);
    EXPECT_TRUE(losing.at(0).at(0).toBool());
    EXPECT_TRUE(told.last().at(0).toString().contains(QStringLiteral("at least 0 and up to 441 since ")))
        << told.last().at(0).toString().toStdString();
    pass(gaps(11) + report(1000));
    for (int clean = 0; clean < loss_episode::default_clean_reads_to_end; ++clean)
        pass(frames({stamp += 1000}));
    EXPECT_EQ(app.instrument_drops().episode_total(), 11 * 49);
    EXPECT_EQ(app.instrument_drops().episode_most(), 20 * 49);
    EXPECT_TRUE(told.last().at(0).toString().startsWith(
        QStringLiteral("The instrument dropped at least %1 and up to %2 records").arg(11 * 49).arg(20 * 49)))
        << told.last().at(0).toString().toStdString();
}

// The stream switched off and on again while the instrument's counter ran
// on, a record damaged on the way, and stream bytes dropped here: none is a
// gap of the instrument's.
TEST_F(app_test, a_restarted_stream_and_bytes_dropped_here_are_no_drops_of_the_instrument)
{
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
    QSignalSpy told(&app, &analysis_packet_app::instrument_drops_signal);
    pass(frames({0, 1000, 2000}));
    write_line(app, {QStringLiteral("HTON0;")});
    write_line(app, {QStringLiteral("HTON1;")});
    pass("success\rsuccess\r" + frames({2002000, 2003000, 2004000}));
    EXPECT_EQ(told.count(), 0);
    // A record cut short on the way, whose frames the parser gives up.
    pass(frames({2005000}) + frames({2006000, 2007000}).left(60) + frames({2008000, 2009000}));
    EXPECT_EQ(told.count(), 0);

    const QByteArray cut = frames({3000, 4000, 5000, 6000});
    analysis_packet_app small(nullptr, cut.size() + 8);
    small.interface_build_slot(QString());
    QSignalSpy small_told(&small, &analysis_packet_app::instrument_drops_signal);
    QSignalSpy lose(&small, &analysis_packet_app::data_lose_signal);
    for (const QByteArray &bytes : {frames({0, 1000, 2000}), cut, frames({20000, 21000}), frames({22000})}) {
        small.analysis_packet_app_receive_data_packet_slot(bytes);
        if (bytes != cut) {
            small.step();
            small.step();
        }
    }
    EXPECT_EQ(lose.count(), 1);
    EXPECT_EQ(small_told.count(), 0);
}

// At 1 kHz the link passes one record in ten (gaps of 9), and one record of
// two frames comes with its length damaged: the parser gives it up, the
// console's own loss. The spacing across it holds those two and 27 the
// instrument left out; it holds none for sure, so the count is told with
// both bounds, never as exact, and what was left out lies between them.
TEST_F(app_test, a_record_lost_inside_a_run_of_gaps_makes_the_count_a_bound_that_holds_the_truth)
{
    const auto damaged = [](const QByteArray &record, qint64 added) {
        // The frames chunk's header stands after the kind chunk's 13 bytes.
        const qint64 length = record.mid(13, 8).toLongLong(nullptr, 16) + added;
        return QByteArray(record).replace(13, 8, QByteArray::number(length, 16).toUpper().rightJustified(8, '0'));
    };
    constexpr int gaps_each_side = 20;
    // The gaps before the lost record, the 27 of the spacing across it, and
    // the gaps after the next one kept.
    constexpr qint64 left_out = (2 * gaps_each_side + 2) * 9;
    for (const qint64 added : {qint64(1), qint64(0x100000)}) {
        SCOPED_TRACE(added);
        set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
        analysis_packet_app console;
        console.interface_build_slot(QString());
        QSignalSpy lose(&console, &analysis_packet_app::data_lose_signal);
        int handed_on = 0;
        QObject::connect(&console, &analysis_packet_app::xy_packet_anaylysis_finish_send,
                         [&handed_on](const batch_ptr &batch) { handed_on += batch ? int(batch->count) : 0; });
        const auto parse = [&console](const QByteArray &bytes) {
            console.analysis_packet_app_receive_data_packet_slot(bytes);
            console.step();
            console.step();
        };
        uint64_t stamp = 3000;
        const auto gaps = [&stamp](int count) {
            QByteArray bytes;
            for (int i = 0; i < count; ++i)
                bytes += frames({stamp += 10000});
            return bytes;
        };
        parse(frames({0, 1000, 2000, 3000}) + report(1000));
        parse(gaps(gaps_each_side));
        const uint64_t lost = stamp + 10000;
        stamp += 20000; // the next record kept comes 30 ms after the last one handed on
        parse(damaged(frames({lost, lost + 10000}), added) + gaps(gaps_each_side) + report(1000));
        parse(frames({stamp += 1000, stamp += 1000, stamp += 1000}));
        ASSERT_GE(lose.count(), 1);
        EXPECT_EQ(lose.at(0).at(0).value<app_config_signal_info_t>().events.value(0).second, QStringLiteral("1"))
            << "the console's own loss";
        const qint64 fewest = console.instrument_drops().episode_total();
        const qint64 most = console.instrument_drops().episode_most();
        EXPECT_LE(fewest, left_out);
        EXPECT_GE(most, left_out);
        EXPECT_EQ(handed_on, 4 + 2 * gaps_each_side + 3) << "all but the two lost";
        EXPECT_EQ(fewest, left_out - 27) << "the gaps on either side, exact";
        EXPECT_EQ(most, left_out + 2) << "and all the spacing across the lost record holds";
    }
}

// At 1 kHz the link passes one record in ten for 2 s (200 gaps of 9, 1800
// left out), two in each frames record. Frames records whose first bytes,
// their kind chunk's header, come damaged are the console's own loss: the
// bytes before the frames chunk are too few to hold a record, but that
// chunk read alone is none. The spacing across each holds records of both,
// so the count is told with both bounds, never as one, and what was left
// out lies between them.
TEST_F(app_test, records_whose_first_bytes_are_damaged_inside_a_run_of_gaps_make_the_count_a_bound_that_holds_the_truth)
{
    struct damage {
        const char *where;
        std::set<int> records;
        int byte;
    };
    const damage cases[] = {
        {"the second record, the length's first digit", {1}, 0},
        {"the last before a report, a middle digit", {24}, 4},
        {"the first after a report, the last digit", {25}, 7},
        {"mid-run, the header's CR", {60}, 8},
        {"the run's last, the header's LF", {99}, 9},
        {"three records", {10, 50, 90}, 0},
    };
    constexpr qint64 left_out = 200 * 9;
    for (const damage &c : cases) {
        SCOPED_TRACE(c.where);
        set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
        analysis_packet_app console;
        console.interface_build_slot(QString());
        QSignalSpy lose(&console, &analysis_packet_app::data_lose_signal);
        int handed_on = 0;
        QObject::connect(&console, &analysis_packet_app::xy_packet_anaylysis_finish_send,
                         [&handed_on](const batch_ptr &batch) { handed_on += batch ? int(batch->count) : 0; });
        const damaged_stream stream = with_damaged_heads(9, 100, 2, c.records, c.byte);
        for (const QByteArray &bytes : stream.passes)
            pass_to(console, bytes);
        const qint64 lost = 2 * qint64(c.records.size());
        EXPECT_EQ(handed_on, stream.records_sent - lost) << "all but the damaged records' own";
        ASSERT_GE(lose.count(), 1);
        EXPECT_EQ(lose.at(0).at(0).value<app_config_signal_info_t>().events.value(0).second, QStringLiteral("1"))
            << "the console's own loss";
        const qint64 fewest = console.instrument_drops().episode_total();
        const qint64 most = console.instrument_drops().episode_most();
        EXPECT_LE(fewest, left_out);
        EXPECT_GE(most, left_out);
        EXPECT_LT(fewest, most) << "never told as exact";
        EXPECT_EQ(most, left_out + lost) << "the spacings across the damaged records, whole";
        EXPECT_GE(fewest, left_out - 29 * qint64(c.records.size())) << "the other gaps, exact";
        RecordProperty(std::string(c.where) + " told_fewest", int(fewest));
        RecordProperty(std::string(c.where) + " told_most", int(most));
    }
}

// Nothing is dropped at 1 kHz, twenty records in each frames record, and
// one comes with its kind chunk's header damaged: the console lost its
// twenty itself and tells so; the instrument lost none.
TEST_F(app_test, a_record_whose_first_bytes_are_damaged_with_nothing_dropped_is_no_loss_of_the_instruments)
{
    for (const int byte : {0, 5, 8, 9}) {
        SCOPED_TRACE(byte);
        set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
        analysis_packet_app console;
        console.interface_build_slot(QString());
        QSignalSpy lose(&console, &analysis_packet_app::data_lose_signal);
        QSignalSpy told(&console, &analysis_packet_app::instrument_drops_signal);
        int handed_on = 0;
        QObject::connect(&console, &analysis_packet_app::xy_packet_anaylysis_finish_send,
                         [&handed_on](const batch_ptr &batch) { handed_on += batch ? int(batch->count) : 0; });
        const damaged_stream stream = with_damaged_heads(0, 100, 20, {37}, byte);
        for (const QByteArray &bytes : stream.passes)
            pass_to(console, bytes);
        EXPECT_EQ(handed_on, stream.records_sent - 20);
        ASSERT_GE(lose.count(), 1);
        EXPECT_EQ(lose.at(0).at(0).value<app_config_signal_info_t>().events.value(0).second, QStringLiteral("1"))
            << "the console's own loss";
        EXPECT_EQ(told.count(), 0) << told.value(0).value(0).toString().toStdString();
        EXPECT_EQ(console.instrument_drops().episode_most(), 0);
    }
}

// The kind digit of a frames record turned into another digit or a
// non-digit on the way: the record is the console's own loss, never read as
// another kind. During a run of gaps ("9" x200, 1800 left out) the count is
// a bound that holds the truth; with nothing dropped no loss of the
// instrument's is told. (Turned into '1', two frames read as whole raw
// words, which their bytes cannot tell apart.)
TEST_F(app_test, a_frames_record_whose_kind_digit_is_damaged_is_the_consoles_loss_never_the_instruments)
{
    constexpr int kind_byte = chunk_response_parser::header_bytes;
    constexpr qint64 left_out = 200 * 9;
    for (const char digit : QByteArray("23456789?\xb0")) {
        SCOPED_TRACE(int(uint8_t(digit)));
        for (const int gap : {9, 0}) {
            SCOPED_TRACE(gap == 9 ? "during 9 x200" : "nothing dropped");
            set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
            analysis_packet_app console;
            console.interface_build_slot(QString());
            QSignalSpy lose(&console, &analysis_packet_app::data_lose_signal);
            QSignalSpy told(&console, &analysis_packet_app::instrument_drops_signal);
            int handed_on = 0;
            QObject::connect(&console, &analysis_packet_app::xy_packet_anaylysis_finish_send,
                             [&handed_on](const batch_ptr &batch) { handed_on += batch ? int(batch->count) : 0; });
            const int per_record = gap == 9 ? 2 : 20;
            const damaged_stream stream = with_damaged_heads(gap, 100, per_record, {37}, kind_byte, digit);
            for (const QByteArray &bytes : stream.passes)
                pass_to(console, bytes);
            EXPECT_EQ(handed_on, stream.records_sent - per_record);
            EXPECT_EQ(lose.value(0).value(0).value<app_config_signal_info_t>().events.value(0).second,
                      QStringLiteral("1"))
                << "the console's own loss";
            const qint64 fewest = console.instrument_drops().episode_total();
            const qint64 most = console.instrument_drops().episode_most();
            const std::string what = "kind " + std::to_string(int(uint8_t(digit))) + " gap " + std::to_string(gap);
            RecordProperty(what + " told_fewest", int(fewest));
            RecordProperty(what + " told_most", int(most));
            if (gap == 0) {
                EXPECT_EQ(told.count(), 0) << told.value(0).value(0).toString().toStdString();
                EXPECT_EQ(most, 0);
                continue;
            }
            EXPECT_LE(fewest, left_out);
            EXPECT_GE(most, left_out);
            EXPECT_LT(fewest, most) << "never told as exact";
        }
    }
}

// A raw-word record between frames with its kind digit damaged: no frame is
// made of its words, and the frames around it run on, nothing dropped.
TEST_F(app_test, a_raw_word_record_whose_kind_digit_is_damaged_makes_no_frames)
{
    QList<uint64_t> samples;
    for (uint64_t n = 1; n <= 33; ++n)
        samples << 100000 * n; // read as a frame, a time stamp far after the frames around
    for (const char digit : QByteArray("023456789?\xb1")) {
        SCOPED_TRACE(int(uint8_t(digit)));
        set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
        analysis_packet_app console;
        console.interface_build_slot(QString());
        QSignalSpy lose(&console, &analysis_packet_app::data_lose_signal);
        QSignalSpy told(&console, &analysis_packet_app::instrument_drops_signal);
        int handed_on = 0;
        QObject::connect(&console, &analysis_packet_app::xy_packet_anaylysis_finish_send,
                         [&handed_on](const batch_ptr &batch) { handed_on += batch ? int(batch->count) : 0; });
        QByteArray raw = adc_record(samples);
        raw[chunk_response_parser::header_bytes] = digit;
        pass_to(console, frames({0, 1000, 2000, 3000}) + report(1000));
        pass_to(console, frames({4000, 5000}) + raw + frames({6000, 7000}));
        for (uint64_t stamp = 8000; stamp < 20000; stamp += 3000)
            pass_to(console, frames({stamp, stamp + 1000, stamp + 2000}));
        EXPECT_EQ(handed_on, 4 + 4 + 12) << "the frames sent, no more";
        RecordProperty("kind " + std::to_string(int(uint8_t(digit))) + " handed_on", handed_on);
        EXPECT_GE(lose.count(), 1) << "the console's own loss";
        EXPECT_EQ(told.count(), 0) << told.value(0).value(0).toString().toStdString();
        EXPECT_EQ(console.instrument_drops().episode_most(), 0);
    }
}

// The records after a line come in the old period's spacing where the line
// may not have set its slower rate (a refused line of several commands),
// and where the instrument raised its rate alone; wherever the pass ends,
// each one is handed on and none is counted missing.
TEST_F(app_test, a_record_earlier_than_the_period_expected_is_handed_on_wherever_the_pass_ends)
{
    const struct {
        const char *name;
        QStringList lines;
        QByteArray status;
        uint64_t period_after;
    } cases[] = {
        {"a slower line refused among other commands", {"HTSI10000;SLVL0.3;"}, "fail\r", 1000},
        {"the instrument's own faster rate", {}, {}, 500},
    };
    constexpr int after = 8;
    for (const auto &c : cases) {
        for (int cut = 1; cut <= 4; ++cut) {
            SCOPED_TRACE(QStringLiteral("%1, the pass ending at record %2").arg(c.name).arg(cut).toStdString());
            command_ledger::of_link().reset_for_tests();
            set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
            analysis_packet_app console;
            console.interface_build_slot(QString());
            int handed_on = 0;
            QObject::connect(&console, &analysis_packet_app::xy_packet_anaylysis_finish_send,
                             [&handed_on](const batch_ptr &batch) { handed_on += batch ? int(batch->count) : 0; });
            const auto parse = [&console](const QByteArray &bytes) {
                console.analysis_packet_app_receive_data_packet_slot(bytes);
                console.step();
                console.step();
            };
            parse(report(1000) + frames({0, 1000, 2000, 3000}));
            for (const QString &line : c.lines)
                write_line(console, {line});
            QByteArray first;
            QByteArray rest;
            for (int i = 1; i <= after; ++i)
                (i <= cut ? first : rest) += frames({3000 + uint64_t(i) * c.period_after});
            parse(c.status + first);
            parse(rest + report(int(c.period_after)));
            EXPECT_EQ(handed_on, 4 + after);
            EXPECT_EQ(console.instrument_drops().episode_most(), 0);
        }
    }
}

// A command that changes what the records measure (their unit or rate)
// stands between the batches where the instrument took it, at its status
// line, however the bytes around it are parsed and emitted: the records
// that came after the write but before the status line are of the setting
// before. A refused command alone and other commands split nothing; a
// refused line of several commands may have taken the one that changes
// what the records measure.
TEST_F(app_test, a_command_that_changes_what_records_measure_stands_between_their_batches_at_its_status_line)
{
    const struct {
        const char *written;
        const char *status;
        bool anew;
    } cases[] = {{"ISRC2,1;", "success\r", true}, {"SLVL0.2;HTSI100;", "success\r", true},
                 {"HTSI100;", "fail\r", false},   {"SLVL0.2;HTSI100;", "fail\r", true},
                 {"HTON1;", "success\r", false},  {"SLVL0.2;", "success\r", false}};
    uint64_t base = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        base += 1000000;
        // What the windows receive, in order: the batches' first stamps and "anew".
        QStringList received;
        QObject receiver;
        QObject::connect(&app, &analysis_packet_app::xy_packet_anaylysis_finish_send, &receiver,
                         [&](const batch_ptr &batch) {
                             rxy_measure_info_t first{};
                             if (batch)
                                 std::memcpy(&first, batch->data(), sizeof first);
                             received << (batch ? QString::number(first.timestamp - base) : QStringLiteral("null"));
                         });
        QObject::connect(&app, &analysis_packet_app::xy_records_anew_send, &receiver,
                         [&] { received << QStringLiteral("anew"); });

        app.analysis_packet_app_receive_data_packet_slot(frames({base + 1000, base + 2000}));
        write_line(app, {QString::fromLatin1(c.written)});
        app.analysis_packet_app_receive_data_packet_slot(frames({base + 3000, base + 4000}));
        app.step();
        app.step();
        pass(c.status + frames({base + 5000}));
        // The status line among the records of one pass.
        write_line(app, {QString::fromLatin1(c.written)});
        pass(frames({base + 6000}) + c.status + frames({base + 7000}));
        EXPECT_EQ(received, c.anew ? QStringList({"1000", "anew", "5000", "6000", "anew", "7000"})
                                   : QStringList({"1000", "5000", "6000"}));
    }
}

// A line that writes a signal input's kind (ISRC) stands between the
// raw-sample batches where the instrument took it, told with the inputs it
// concerns ("ISRC<n>,<kind>" names input n; an instrument of one input
// writes "ISRC<kind>"); a refused one alone, the record rate (HTSI) and
// other commands split no raw samples. A refused line of several commands
// may have taken its kind. A word gives one sample on the DA2011,
// four on the VA2041.
TEST_F(app_test, a_line_that_writes_an_inputs_kind_stands_between_the_raw_sample_batches_at_its_status_line)
{
    const struct {
        const char *written;
        const char *status;
        int inputs; // 0: no split
    } cases[] = {{"ISRC2,2;", "success\r", 0b10}, {"ISRC1,0;SLVL0.2;ISRC2,2;", "success\r", 0b11},
                 {"ISRC2;", "success\r", 0b01},   {"ISRC2,2;", "fail\r", 0},
                 {"ISRC2,2;SLVL9;", "fail\r", 0b10},
                 {"HTSI100;", "success\r", 0},    {"OSSI8;", "success\r", 0},
                 {"SLVL0.2;", "success\r", 0}};
    for (const auto &[model, per_word] : {std::pair{"DA2011", 1}, std::pair{"VA2041", 4}}) {
        use_instrument(QString::fromLatin1(model));
        app.interface_build_slot(QString());
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(model) + " " + c.written);
            // What the windows receive, in order: the batches' sample counts
            // in words, and "anew" with its inputs.
            QStringList received;
            QObject receiver;
            QObject::connect(&app, &analysis_packet_app::adc_packet_anaylysis_finish_send, &receiver,
                             [&, per_word = per_word](const batch_ptr &batch) {
                                 received << (batch ? QString::number(double(batch->count) / per_word)
                                                    : QStringLiteral("null"));
                             });
            QObject::connect(&app, &analysis_packet_app::raw_samples_anew_send, &receiver,
                             [&](int inputs) { received << QStringLiteral("anew %1").arg(inputs); });

            app.analysis_packet_app_receive_data_packet_slot(adc_record({1, 2}));
            write_line(app, {QString::fromLatin1(c.written)});
            app.analysis_packet_app_receive_data_packet_slot(adc_record({3}));
            app.step();
            app.step();
            pass(adc_record({4}) + c.status + adc_record({5, 6}));
            const QString anew = QStringLiteral("anew %1").arg(c.inputs);
            EXPECT_EQ(received, c.inputs ? QStringList({"3", "1", anew, "2"}) : QStringList({"3", "3"}));
        }
    }
}

// The console switches the stream off and on while the instrument's
// counter runs on, and, reading late under load, gets the records sent
// before the switch-off only after it wrote the switch-on. The status
// lines of the two commands stand between those records and the new ones:
// the time the stream was off is no loss, however late the old records
// come, while a gap among them still is. A stamp, or a status line, in a
// pass of its own changes nothing.
TEST_F(app_test, the_off_time_of_a_stream_the_console_switched_off_is_no_loss_however_late_the_old_records_come)
{
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
    const QByteArray status = "success\r";
    const struct {
        const char *name;
        QList<QByteArray> after_switch_on; // the passes after the console wrote "HTON1;"
        qint64 dropped;
    } cases[] = {
        {"old records, then both status lines and the new records in one pass",
         {frames({3000, 4000, 5000}) + status + status + frames({305000, 306000, 307000})}, 0},
        {"each in a pass of its own",
         {frames({3000, 4000, 5000}), status, status, frames({305000}), frames({306000, 307000})}, 0},
        {"a gap of two records among the old ones",
         {frames({3000, 6000, 7000}) + status + status + frames({305000, 306000, 307000})}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        analysis_packet_app loaded;
        loaded.interface_build_slot(QString());
        const auto pass_in = [&loaded](const QByteArray &bytes) {
            loaded.analysis_packet_app_receive_data_packet_slot(bytes);
            loaded.step();
            loaded.step();
        };
        pass_in(frames({0, 1000, 2000}));
        write_line(loaded, {QStringLiteral("HTON0;")});
        write_line(loaded, {QStringLiteral("HTON1;")});
        for (const QByteArray &bytes : c.after_switch_on)
            pass_in(bytes);
        pass_in(frames({308000, 309000}));
        EXPECT_EQ(loaded.instrument_drops().episode_total(), c.dropped);
    }
}

// Three equal gaps at 1 kHz, then the console's command for 100 Hz, which
// the instrument took after them (its status line follows them), though
// the console wrote it before they came; a report of the new period comes
// later. Where a report of the old period stood between the gaps and the
// status line, the gaps are exact; where none did, they may have been the
// instrument's own slower rate, and are told with both bounds. The
// spacings after the status line are of the rate it set. Where stream
// bytes were lost after the command, here or on the way, they may have
// held its status line: the spacings after them may be of either rate.
TEST_F(app_test, gaps_before_the_consoles_rate_command_are_judged_by_the_report_before_it)
{
    const QByteArray gaps = frames({53000, 103000, 153000});
    const QByteArray slower = frames({158000, 168000, 178000});
    const QByteArray later_status = "success\r" + frames({188000, 198000});
    const struct {
        const char *name;
        QList<QByteArray> pieces; // arriving after the command, before the next step
        int receive_limit_bytes;
        qint64 fewest;
        qint64 most;
    } cases[] = {
        // The link was dropping records: the 5 ms across the change may
        // hold 4 at 1 ms.
        {"a report of the old period, then the status line",
         {gaps + report(1000) + "success\r" + slower + frames({188000, 198000})}, 0, 147, 151},
        {"the status line after the gaps, no report between", {gaps + "success\r" + slower + frames({188000, 198000})},
         0, 0, 151},
        // The spacings after lost bytes wait until the status line tells them
        // in doubt: a drop run may have begun at the bytes, and the 155 ms
        // across them may hold 154 at 1 ms.
        {"bytes discarded after the command, enough to hold a record",
         {QByteArray(chunk_response_parser::min_frames_record_bytes, 'x') + slower + later_status}, 0, 0, 27 + 154},
        // Too few to hold a record, they may still hold the status line: the
        // spacing across them may be any rate the instrument set alone.
        {"bytes discarded after the command, too few to hold a record", {"foreign bytes" + slower + later_status},
         0, 0, 181},
        // The records may have been missing before the bytes the next pass
        // loses: the spacing across those may hold the instrument's too.
        {"bytes dropped here after the command", {gaps, slower + later_status},
         int(slower.size() + later_status.size()), 0, 29 + 154},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
        analysis_packet_app console(nullptr, c.receive_limit_bytes);
        console.interface_build_slot(QString());
        const auto step_twice = [&console] {
            console.step();
            console.step();
        };
        console.analysis_packet_app_receive_data_packet_slot(frames({0, 1000, 2000, 3000}));
        step_twice();
        write_line(console, {QStringLiteral("HTSI10000;")});
        for (const QByteArray &piece : c.pieces)
            console.analysis_packet_app_receive_data_packet_slot(piece);
        step_twice();
        console.analysis_packet_app_receive_data_packet_slot(frames({208000, 218000}) + report(10000)
                                                             + frames({228000, 238000, 248000}));
        step_twice();
        EXPECT_EQ(console.instrument_drops().episode_total(), c.fewest);
        EXPECT_EQ(console.instrument_drops().episode_most(), c.most);
    }
}

// A status line that no line drew stands before the gaps: the rate line's
// own status line after them judges them as where the count was never in
// doubt, exact where a report of the old period stands between, within
// both bounds where none does.
TEST_F(app_test, a_stray_status_line_before_the_gaps_leaves_them_judged_as_without_it)
{
    const struct {
        QByteArray between; // after the gaps, before the rate line's status line
        qint64 fewest;
        qint64 most;
    } cases[] = {{report(1000), 147, 151}, {{}, 0, 151}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.between.isEmpty() ? "no report between" : "a report of the old period between");
        command_ledger::of_link().reset_for_tests();
        set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
        analysis_packet_app console;
        console.interface_build_slot(QString());
        const auto parse = [&console](const QByteArray &bytes) {
            console.analysis_packet_app_receive_data_packet_slot(bytes);
            console.step();
            console.step();
        };
        parse("success\r" + frames({0, 1000, 2000, 3000}));
        write_line(console, {QStringLiteral("HTSI10000;")});
        parse(frames({53000, 103000, 153000}) + c.between + "success\r" + frames({158000, 168000, 178000}));
        parse(frames({188000, 198000}) + report(10000) + frames({208000, 218000}));
        EXPECT_EQ(console.instrument_drops().episode_total(), c.fewest);
        EXPECT_EQ(console.instrument_drops().episode_most(), c.most);
    }
}

// Only where the instrument took a line that switched the stream on or set
// its rate does the spacing start afresh, at the rate that line set; the
// status line of any other command, or of a refused one, stands inside a
// gap that is told in full. Reports of 1 kHz stand before the lines.
TEST_F(app_test, the_spacing_starts_afresh_only_where_a_rate_or_switch_was_taken_at_the_rate_it_set)
{
    const struct {
        const char *name;
        QStringList lines;
        QByteArray stream;
        qint64 fewest;
        qint64 most;
    } cases[] = {
        {"two rate commands within a block period, nothing dropped",
         {"HTSI2000;", "HTSI10000;"},
         frames({0, 1000, 2000, 3000}) + "success\r" + frames({5000, 7000, 9000, 11000}) + "success\r"
             + frames({21000, 31000, 41000, 51000}),
         0, 0},
        {"a gap at the rate a command set, before any report",
         {"HTSI10000;"},
         frames({0, 1000, 2000, 3000}) + "success\r" + frames({13000, 23000, 43000, 53000, 63000}), 1, 1},
        {"a refused rate changes nothing", {"HTSI10000;"},
         frames({0, 1000, 2000, 3000}) + "fail\r" + frames({4000, 7000, 8000, 9000}), 2, 2},
        // The link was dropping: the 10 ms across the change may hold 9 at 1 ms.
        {"a refused line of a rate and another command may have set the rate", {"HTSI10000;SLVL9;"},
         frames({0, 1000, 2000, 3000, 53000, 103000, 153000}) + report(1000) + "fail\r"
             + frames({163000, 173000, 183000, 193000, 203000}) + report(10000),
         147, 156},
        {"foreign bytes too few to hold a record inside a gap", {},
         frames({0, 1000, 2000, 3000}) + "junk" + frames({53000, 54000, 55000}), 49, 49},
        {"another command's status line inside a gap", {"SLVL0.3;"},
         frames({0, 1000, 2000, 3000}) + "success\r" + frames({53000, 54000, 55000}), 49, 49},
        {"a switch-on after a switch-off: the time off is no loss", {"HTON0;", "HTON1;"},
         frames({0, 1000, 2000, 3000}) + "success\rsuccess\r" + frames({903000, 904000, 906000, 907000}), 1, 1},
        {"a reset stops the stream: the time until the switch-on is no loss", {"*RST;", "HTON1;"},
         frames({0, 1000, 2000, 3000}) + "success\rsuccess\r" + frames({903000, 904000, 906000, 907000}), 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
        analysis_packet_app console;
        console.interface_build_slot(QString());
        for (const QString &line : c.lines)
            write_line(console, {line});
        console.analysis_packet_app_receive_data_packet_slot(report(1000) + c.stream);
        console.step();
        console.step();
        EXPECT_EQ(console.instrument_drops().episode_total(), c.fewest);
        EXPECT_EQ(console.instrument_drops().episode_most(), c.most);
    }
}

// Where the count of status lines is in doubt (a status line no line drew,
// one in damaged bytes), a status line may be that of any line waiting that
// draws one, and of no other: the spacing starts afresh and the records are
// divided only where one of those restarts the records or changes what they
// measure. A gap across another command's status line is told, however
// many bare queries wait; a "RALL" answer shows the count exact again.
TEST_F(app_test, an_unsure_status_line_breaks_the_spacing_and_divides_records_only_where_a_line_waiting_may)
{
    const QByteArray before = frames({0, 1000, 2000, 3000});
    const QByteArray answer = named_record("RALL", "1", "1,2,3");
    const struct {
        const char *name;
        QByteArray doubt; // parsed before the lines are written
        QStringList lines;
        int bare_queries; // written after the lines
        QByteArray stream;
        qint64 dropped;
        int anew;
    } cases[] = {
        {"a stray status line, then two level lines: a gap across one's status line", "success\r",
         {"SLVL0.3;", "SLVL0.4;"}, 0, before + "success\r" + frames({53000, 54000, 55000}), 49, 0},
        {"a stray status line, then a rate line and a level line: the status line may be the rate's", "success\r",
         {"HTSI10000;", "SLVL0.4;"}, 0, before + "success\r" + frames({13000, 23000, 33000, 43000}), 0, 1},
        {"a stray status line, then a level line and 4100 bare queries waiting", "success\r", {"SLVL0.3;"}, 4100,
         before + "success\r" + frames({53000, 54000, 55000}), 49, 0},
        {"a status line damaged, its query answered, then a level line", {}, {"SLVL0.2;", "RALL?;"}, 0,
         "suXcess\r" + before + answer, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        command_ledger::of_link().reset_for_tests();
        set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
        analysis_packet_app console;
        console.interface_build_slot(QString());
        int anew = 0;
        QObject::connect(&console, &analysis_packet_app::xy_records_anew_send, [&] { ++anew; });
        console.analysis_packet_app_receive_data_packet_slot(c.doubt);
        console.step();
        for (const QString &line : c.lines)
            write_line(console, {line});
        for (int i = 0; i < c.bare_queries; ++i)
            write_line(console, {QStringLiteral("RALL?;")});
        // A pass parsed, its records judged and emitted.
        const auto passes = [&console](const QByteArray &bytes) {
            console.analysis_packet_app_receive_data_packet_slot(bytes);
            for (int i = 0; i < 4; ++i)
                console.step();
        };
        passes(c.stream);
        if (c.doubt.isEmpty()) {
            // The answer showed the count: the next command's status line is its own.
            EXPECT_TRUE(command_ledger::of_link().sure());
            write_line(console, {QStringLiteral("SLVL0.3;")});
            passes(frames({4000, 5000}) + "success\r" + frames({55000, 56000, 57000}));
        }
        EXPECT_EQ(console.instrument_drops().episode_total(), c.dropped == 0 && c.doubt.isEmpty() ? 49 : c.dropped);
        EXPECT_EQ(anew, c.anew);
    }
}

// An episode of the instrument's drops ends, with its end line, once
// nothing comes: at once when the console switched the stream off, else
// after the quiet span since its last drop. Until then the steps go on.
TEST_F(app_test, an_instrument_drop_episode_ends_when_the_stream_is_switched_off_or_has_been_quiet)
{
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
    loss_quiet_span long_quiet(60 * 60 * 1000);
    QSignalSpy told(&app, &analysis_packet_app::instrument_drops_signal);
    const auto ended_lines = [] {
        QFile log(app_log_file_path());
        return log.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(log.readAll()).count(QStringLiteral("the instrument dropped "))
            : -1;
    };
    write_line(app, {QStringLiteral("HTON1;")});
    pass("success\r" + frames({0, 1000, 2000}));
    pass(frames({4000, 5000, 6000})); // one record left out
    ASSERT_TRUE(app.instrument_drops().active());
    for (int i = 0; i < 3; ++i)
        app.step();
    EXPECT_TRUE(app.instrument_drops().active());
    EXPECT_FALSE(app.idle());

    write_line(app, {QStringLiteral("HTON0;")});
    app.step();
    EXPECT_FALSE(app.instrument_drops().active());
    EXPECT_TRUE(app.idle());
    EXPECT_EQ(ended_lines(), 1);
    EXPECT_TRUE(told.last().at(0).toString().startsWith(
        "The instrument dropped 1 record for want of room on the link from "))
        << told.last().at(0).toString().toStdString();

    loss_quiet_span no_quiet(0);
    write_line(app, {QStringLiteral("HTON1;")});
    pass("success\rsuccess\r" + frames({9000, 10000, 13000, 14000})); // two left out
    ASSERT_TRUE(app.instrument_drops().active());
    app.step();
    EXPECT_FALSE(app.instrument_drops().active());
    EXPECT_EQ(ended_lines(), 2);
    EXPECT_TRUE(told.last().at(0).toString().startsWith(
        "The instrument dropped 2 records for want of room on the link from "));
}

// At 1 kHz the instrument leaves out 9 records in 10: 5 gaps before a
// report, 35 after it, then the stream stops. What waits is told where it
// stops, with both bounds, and the episode that ends there holds it all;
// nothing is told later, however the stream goes on.
TEST_F(app_test, gaps_waiting_when_the_stream_stops_are_told_in_the_episode_that_ends_there)
{
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
    const auto gaps = [](uint64_t from, int count) {
        QByteArray bytes;
        for (int i = 1; i <= count; ++i)
            bytes += frame(8, {1.0, 2.0}, 0, 0, from + uint64_t(i) * 10000);
        return frames_record(bytes);
    };
    const auto began_lines = [] {
        QFile log(app_log_file_path());
        return log.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(log.readAll()).count(QStringLiteral("the instrument began dropping"))
            : 0;
    };
    const QByteArray status = "success\r";
    const QStringList off{QStringLiteral("HTON0;")};
    const QStringList on{QStringLiteral("HTON1;")};
    const struct {
        const char *name;
        std::function<void(analysis_packet_app &)> stop;
        std::function<void(analysis_packet_app &)> after;
    } cases[] = {
        {"the switch-off's status line comes",
         [&](analysis_packet_app &a) {
             write_line(a, off);
             pass_to(a, status);
         },
         [&](analysis_packet_app &) {}},
        {"the switch-off written, its status line not come yet",
         [&](analysis_packet_app &a) { write_line(a, off); },
         [&](analysis_packet_app &a) { pass_to(a, status); }},
        {"reports while off, then on again",
         [&](analysis_packet_app &a) {
             write_line(a, off);
             pass_to(a, status + report(1000));
         },
         [&](analysis_packet_app &a) {
             pass_to(a, report(1000));
             write_line(a, on);
             pass_to(a, status + frames({4000000, 4001000, 4002000}) + report(1000));
         }},
        {"a disconnect, no status line", [&](analysis_packet_app &a) { write_line(a, {"HTON0;OSON0;"}); },
         [&](analysis_packet_app &) {}},
        {"a new connection", [&](analysis_packet_app &a) { a.interface_build_slot(QString()); },
         [&](analysis_packet_app &) {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int began_before = began_lines();
        analysis_packet_app console;
        console.interface_build_slot(QString());
        QSignalSpy told(&console, &analysis_packet_app::instrument_drops_signal);
        write_line(console, on);
        pass_to(console, status + frames({0, 1000, 2000, 3000}) + gaps(3000, 5) + report(1000) + gaps(53000, 35));
        ASSERT_EQ(console.instrument_drops().episode_total(), 45);
        ASSERT_TRUE(console.instrument_drops().active());

        c.stop(console);
        console.step();
        EXPECT_FALSE(console.instrument_drops().active());
        EXPECT_EQ(console.instrument_drops().episode_total(), 45);
        EXPECT_EQ(console.instrument_drops().episode_most(), 360);
        c.after(console);
        console.step();
        EXPECT_FALSE(console.instrument_drops().active());
        EXPECT_EQ(console.instrument_drops().episode_total(), 45);
        EXPECT_EQ(console.instrument_drops().episode_most(), 360);
        EXPECT_EQ(began_lines(), began_before + 1);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(told.last().at(0).toString().startsWith(
            "The instrument dropped at least 45 and up to 360 records for want of room on the link from "))
            << told.last().at(0).toString().toStdString();
    }
}

// The demodulator records stop with no switch-off of the console's (the
// instrument's own controls), while its reports go on with another stream:
// a report judges the gaps before it as it comes, not once records come
// again.
TEST_F(app_test, reports_judge_the_gaps_while_no_records_come)
{
    set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(1000)); // 1 ms
    write_line(app, {QStringLiteral("HTON1;")});
    pass("success\r" + frames({0, 1000, 2000, 3000}) + report(1000) + frames({13000, 23000, 33000}));
    EXPECT_EQ(app.instrument_drops().episode_most(), 0);
    pass(report(1000));
    EXPECT_EQ(app.instrument_drops().episode_total(), 27);
    EXPECT_EQ(app.instrument_drops().episode_most(), 27);
}

TEST_F(app_test, full_receive_buffer_drops_oldest_bytes_and_raises_data_loss)
{
    const QByteArray record = adc_record({42});
    analysis_packet_app small(nullptr, record.size() + 4);
    small.interface_build_slot(QString());
    QSignalSpy lose(&small, &analysis_packet_app::data_lose_signal);
    QSignalSpy adc(&small, &analysis_packet_app::adc_packet_anaylysis_finish_send);
    small.analysis_packet_app_receive_data_packet_slot(record.left(10)); // cut off by what follows
    small.analysis_packet_app_receive_data_packet_slot(QByteArray("xxxx") + record);
    small.step();
    small.step();
    ASSERT_EQ(lose.count(), 1);
    EXPECT_EQ(lose.at(0).at(0).value<app_config_signal_info_t>().events.value(0).second, QString("1"));
    ASSERT_EQ(adc.count(), 1); // the newest record survived
    EXPECT_EQ(uint32_t(batch_at(adc, 0)->count), 1u);

    small.analysis_packet_app_receive_data_packet_slot(QByteArray(3 * record.size(), 'z') + record);
    small.step();
    small.step();
    EXPECT_EQ(adc.count(), 2); // a single piece past the bound keeps its newest bytes
}

// No status line goes with stream bytes lost on the way: one behind a
// damaged record is still paired (the parse takes up again at the next
// record or status line), one among bytes dropped at the receive bound goes
// with the loss, and so does one cut short where the parse stopped before
// the bound dropped its end. Each configuration block after it tells the
// line it answered taken.
TEST_F(app_test, no_status_line_is_lost_with_stream_bytes)
{
    const QByteArray block = named_record("mult-config", "1", "abc");
    // A chunk whose length runs past its end: the record is given up.
    const QByteArray damaged = chunk("0") + "00000010\r\n" + QByteArray(16, 'x') + "zz" + "0\r\n\r\n";
    const struct {
        const char *name;
        int receive_limit_bytes;
        QList<QByteArray> pieces; // each parsed before the next comes
    } cases[] = {
        {"behind a damaged record", 0, {damaged + "success\r" + block}},
        {"among dropped bytes", int(block.size()), {"success\r" + block + block}},
        {"cut short where the parse stopped", int(block.size() + 8),
         {adc_record({1}) + "succ", "ess\r" + block + block}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        command_ledger::of_link().reset_for_tests();
        analysis_packet_app console(nullptr, c.receive_limit_bytes);
        console.interface_build_slot(QString());
        QVector<quint64> taken;
        QObject::connect(&console, &analysis_packet_app::config_packet_anaylysis_finish_send,
                         [&](const QVector<config_data_struct::config_packet_struct_info> &packets) {
                             for (const config_data_struct::config_packet_struct_info &packet : packets)
                                 taken << packet.lines_taken;
                         });
        write_line(console, {QStringLiteral("PHAS1,5;")});
        for (const QByteArray &piece : c.pieces) {
            console.analysis_packet_app_receive_data_packet_slot(piece);
            console.step();
            console.step();
        }
        ASSERT_FALSE(taken.isEmpty());
        EXPECT_EQ(taken.last(), 1u);
        EXPECT_TRUE(command_ledger::of_link().sure());
    }
}

// A pass after a stall decodes far more than the steady stream: once passes
// need little again, the arrays that pass grew give their room back.
TEST_F(app_test, a_backlog_gives_its_memory_back_once_it_has_passed)
{
    const QByteArray steady = record({"1", QByteArray(8 * 1000, '\1')});
    const QByteArray backlog = record({"1", QByteArray(64 * 1024, '\1')}).repeated(128);
    for (int p = 0; p < 20; ++p)
        pass(steady);
    const size_t settled = allocated_bytes();
    pass(backlog);
    EXPECT_GT(allocated_bytes(), settled + 8 * 1024 * 1024);
    for (int p = 0; p < 20; ++p)
        pass(steady);
    EXPECT_LT(allocated_bytes(), settled + 1024 * 1024) << (allocated_bytes() - settled) / 1024 << " KiB kept";
}

// A backlog larger than one pass goes out over several cycles, each batch
// holding what one pass took (and the rest of a record it cut), and nothing
// is lost or reported lost.
TEST_F(app_test, a_backlog_goes_out_a_bounded_batch_per_cycle)
{
    QByteArray stream;
    for (uint64_t r = 0; r < 6; ++r)
        stream += frames({1000 * (3 * r + 1), 1000 * (3 * r + 2), 1000 * (3 * r + 3)});
    // A pass takes two and a half records: the cut falls inside a record.
    analysis_packet_app bounded(nullptr, analysis_packet_app::default_receive_limit_bytes,
                                int(stream.size() / 6 * 2.5));
    bounded.interface_build_slot(QString());
    QSignalSpy xy(&bounded, &analysis_packet_app::xy_packet_anaylysis_finish_send);
    QSignalSpy lose(&bounded, &analysis_packet_app::data_lose_signal);
    bounded.analysis_packet_app_receive_data_packet_slot(stream);

    for (int cycle = 0; cycle < 4; ++cycle) {
        bounded.step();
        bounded.step();
    }
    // 2 records and a half, then the half and 2 more, then the last.
    QList<uint32_t> counts;
    uint64_t expected_stamp = 1000;
    for (int b = 0; b < xy.count(); ++b) {
        const batch_ptr batch = batch_at(xy, b);
        ASSERT_TRUE(batch);
        counts.append(batch->count);
        for (uint32_t i = 0; i < batch->count; ++i) {
            rxy_measure_info_t record;
            std::memcpy(&record, batch->data() + i * sizeof record, sizeof record);
            EXPECT_EQ(uint64_t(record.timestamp), expected_stamp);
            expected_stamp += 1000;
        }
    }
    EXPECT_EQ(counts, (QList<uint32_t>{6, 9, 3}));
    EXPECT_EQ(lose.count(), 0);
}

// A GUI thread that serves no events holds at most a bounded number of emit
// cycles in its queue, however long the analysis steps on; the stream bytes
// that arrive meanwhile wait in the bounded receive buffer, which drops the
// oldest. Once the GUI thread comes back, the newest records go out and the
// loss is reported once for the whole stall.
TEST_F(app_test, a_stalled_gui_thread_holds_a_bounded_number_of_cycles_and_the_loss_is_reported_once)
{
    const QByteArray one = frames({1000});
    constexpr int sent_records = 300;
    analysis_packet_app bounded(nullptr, 4 * one.size(), one.size());
    bounded.interface_build_slot(QString());
    QObject gui; // in this thread, as the windows are
    QList<uint64_t> first_stamps;
    QStringList loss_texts;
    QObject::connect(&bounded, &analysis_packet_app::xy_packet_anaylysis_finish_send, &gui,
                     [&first_stamps](batch_ptr batch) {
                         rxy_measure_info_t first;
                         if (!batch)
                             return;
                         std::memcpy(&first, batch->data(), sizeof first);
                         first_stamps.append(uint64_t(first.timestamp));
                     });
    QObject::connect(&bounded, &analysis_packet_app::data_lose_signal, &gui,
                     [&loss_texts](app_config_signal_info_t info) { loss_texts.append(info.events.value(0).second); });

    int most_in_flight = 0;
    std::thread analysis([&] {
        for (uint64_t r = 1; r <= sent_records; ++r) {
            bounded.analysis_packet_app_receive_data_packet_slot(frames({1000 * r}));
            bounded.step();
            bounded.step();
            most_in_flight = std::max(most_in_flight, bounded.cycles_in_flight());
        }
    });
    analysis.join(); // this thread serves no events meanwhile
    EXPECT_EQ(most_in_flight, analysis_packet_app::max_cycles_in_flight);
    EXPECT_EQ(bounded.cycles_in_flight(), analysis_packet_app::max_cycles_in_flight);

    QCoreApplication::processEvents();
    EXPECT_EQ(bounded.cycles_in_flight(), 0);
    EXPECT_EQ(first_stamps.size(), analysis_packet_app::max_cycles_in_flight);
    EXPECT_TRUE(loss_texts.isEmpty()); // the loss shows with the next parse

    // The steps go on in this thread: what was parsed before the stall, then
    // the newest records the receive buffer kept.
    for (int i = 0; i < 10; ++i)
        bounded.step();
    ASSERT_FALSE(first_stamps.isEmpty());
    EXPECT_EQ(first_stamps.last(), 1000u * sent_records);
    EXPECT_LE(first_stamps.size(), analysis_packet_app::max_cycles_in_flight + 1 + 4);
    EXPECT_EQ(loss_texts, QStringList{QStringLiteral("1")});

    for (int clean = 0; clean < loss_episode::default_clean_reads_to_end; ++clean) {
        bounded.analysis_packet_app_receive_data_packet_slot(frames({uint64_t(1000) * uint64_t(sent_records + 1 + clean)}));
        bounded.step();
        bounded.step();
    }
    EXPECT_EQ(loss_texts, (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
}

// A pass after a stall decodes more than a window holds. It goes out in
// batches within the bound that, joined, hold what the pass gives in one
// batch: the same records in the same order, the time-stamp filter and the
// reference frequency applied over the whole pass (a repeat of a time stamp
// two batches back is still dropped).
TEST_F(app_test, a_large_pass_goes_out_in_batches_within_the_bound_that_join_to_the_whole_pass)
{
    using batch_signal = void (analysis_packet_app::*)(batch_ptr);
    set_lock_in(cfg_lock_in_ref_mode, 1, 0, int32_t(1));
    set_lock_in(cfg_lock_in_ref_int_freq, 1, 0, 1234.5);

    const auto records_per_batch = [](size_t record_bytes) {
        return int(analysis_packet_app::batch_bound_bytes / record_bytes);
    };
    const int xy_count = records_per_batch(sizeof(rxy_measure_info_t)) * 5 / 2;
    QByteArray xy_stream;
    QByteArray payload;
    int repeats = 0;
    for (int i = 0; i < xy_count; ++i) {
        // Every 1000th frame from the third batch on repeats a stamp of the first.
        const bool repeat = i > 2 * records_per_batch(sizeof(rxy_measure_info_t)) && i % 1000 == 0;
        repeats += repeat ? 1 : 0;
        const uint64_t stamp = repeat ? 1000u * uint64_t(i % 5000 + 1) : 1000u * uint64_t(i + 1);
        payload += frame(8, {double(i), -double(i)}, 0, 0, stamp);
        if (payload.size() >= 64 * 160 || i + 1 == xy_count) {
            xy_stream += frames_record(payload);
            payload.clear();
        }
    }
    QByteArray adc_stream;
    const int adc_count = records_per_batch(sizeof(scope_measure_info_t)) * 5 / 2;
    for (int first = 0; first < adc_count; first += 4096) {
        QByteArray words(8 * std::min(4096, adc_count - first), '\0');
        for (int i = 0; i < words.size() / 8; ++i)
            qToLittleEndian<quint64>(quint64(first + i) * 0x10001u, words.data() + 8 * i);
        adc_stream += record({"1", words});
    }
    struct kind_case {
        const char *kind;
        QByteArray stream;
        batch_signal signal;
        size_t record_bytes;
        int records;
        // The records of one pass over the stream, as one array.
        std::function<QByteArray(analysis_packet_manager &)> whole_pass;
    };
    const auto bytes_of = [](const auto &records) {
        return QByteArray(reinterpret_cast<const char *>(records.data()),
                          int(records.size() * sizeof(records[0])));
    };
    const kind_case cases[] = {
        {"demodulator", xy_stream, &analysis_packet_app::xy_packet_anaylysis_finish_send,
         sizeof(rxy_measure_info_t), xy_count - repeats,
         [&](analysis_packet_manager &m) {
             std::vector<rxy_measure_info_t> records;
             m.decode_xy_packets(records);
             m.filter_time_stamps(records);
             m.apply_reference_frequency(records);
             return bytes_of(records);
         }},
        {"raw sample", adc_stream, &analysis_packet_app::adc_packet_anaylysis_finish_send,
         sizeof(scope_measure_info_t), adc_count,
         [&](analysis_packet_manager &m) {
             std::vector<scope_measure_info_t> samples;
             m.decode_adc_packets(samples);
             m.scale_adc_samples(samples);
             return bytes_of(samples);
         }},
    };
    for (const kind_case &c : cases) {
        SCOPED_TRACE(c.kind);
        analysis_packet_manager reference;
        reference.configure();
        QByteArray buffer = c.stream;
        ASSERT_EQ(reference.parse_packets(buffer), 0);
        const QByteArray whole = c.whole_pass(reference);
        ASSERT_EQ(size_t(whole.size()), size_t(c.records) * c.record_bytes);
        ASSERT_GT(size_t(whole.size()), 2 * analysis_packet_app::batch_bound_bytes);

        analysis_packet_app fresh;
        fresh.interface_build_slot(QString());
        QSignalSpy spy(&fresh, c.signal);
        fresh.analysis_packet_app_receive_data_packet_slot(c.stream);
        fresh.step();
        fresh.step();
        EXPECT_GE(spy.count(), 3);
        QByteArray joined;
        for (int b = 0; b < spy.count(); ++b) {
            const batch_ptr batch = batch_at(spy, b);
            ASSERT_TRUE(batch);
            EXPECT_GT(uint32_t(batch->count), 0u);
            EXPECT_LE(size_t(batch->size), analysis_packet_app::batch_bound_bytes);
            EXPECT_EQ(size_t(batch->size), size_t(batch->count) * c.record_bytes);
            joined.append(batch->data(), int(batch->size));
        }
        EXPECT_TRUE(joined == whole) << joined.size() << " bytes joined, " << whole.size() << " in one pass";
    }
}

TEST_F(app_test, analysis_thread_runs_the_step_and_stops_by_joining)
{
    auto *worker = new analysis_packet_app;
    worker->interface_build_slot(QString());
    QSemaphore unused;
    auto thread = std::make_unique<analysis_packet_thread>(nullptr, &unused, 5, worker);
    worker->moveToThread(thread.get());
    QObject receiver; // in this thread, so the batch arrives queued as in the wiring
    QList<batch_ptr> batches;
    QObject::connect(worker, &analysis_packet_app::xy_packet_anaylysis_finish_send, &receiver,
                     [&batches](batch_ptr batch) { batches.append(batch); });
    thread->start();
    QMetaObject::invokeMethod(worker, "analysis_packet_app_receive_data_packet_slot", Qt::QueuedConnection,
                              Q_ARG(QByteArray, frames({1000, 2000})));
    ASSERT_TRUE(QTest::qWaitFor([&batches] { return !batches.isEmpty(); }, watchdog_ms));
    ASSERT_TRUE(batches[0]);
    EXPECT_EQ(uint32_t(batches[0]->count), 2u);
    thread.reset(); // quits and joins; never forced
    delete worker;
}

// The app may go first (deleted in its own thread while bytes still wait):
// the thread's next step must not reach it.
TEST_F(app_test, an_app_deleted_before_its_thread_ends_gets_no_further_steps)
{
    auto *worker = new analysis_packet_app;
    worker->interface_build_slot(QString());
    auto thread = std::make_unique<analysis_packet_thread>(nullptr, nullptr, 5, worker);
    worker->moveToThread(thread.get());
    QObject in_thread;
    in_thread.moveToThread(thread.get());
    thread->start();
    // An unfinished record keeps the steps going.
    QMetaObject::invokeMethod(worker, "analysis_packet_app_receive_data_packet_slot", Qt::QueuedConnection,
                              Q_ARG(QByteArray, frames({1000}).left(40)));
    std::atomic<bool> stepped_after{false};
    QMetaObject::invokeMethod(
        &in_thread,
        [worker, &in_thread, &stepped_after] {
            delete worker;
            // Timers of one thread fire in the order they are due: the step
            // timer's next period ends before this one does.
            QTimer::singleShot(20, &in_thread, [&stepped_after] { stepped_after = true; });
        },
        Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&stepped_after] { return stepped_after.load(); }, watchdog_ms));
    thread.reset();
}

// The stream as the application carries it: the link controller's sample
// step (run here by the test, in the role of the sample thread) hands what a
// read brought to an analysis app on its own thread, which sends its batches
// back to this thread, as to the windows.
class stream_path_test : public app_test {
protected:
    void SetUp() override
    {
        app_test::SetUp();
        QFile json(QStringLiteral(LOCKIN_TEST_DATA_DIR "/da2011_capability.json"));
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        fake.json = QString::fromUtf8(json.readAll());
        link.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), 0);
        link.state_machine_step();
        link.state_machine_step();
        ASSERT_EQ(link.current_link_state(), communication_app::link_connected_idle);
        // The clocks the stamps below are spaced for, in place of the description's.
        use_instrument("DA2011", 1e6, 1e6);
    }

    // An analysis app on a thread of its own, fed by the link; the thread is
    // not started yet.
    void make_analysis(int receive_limit_bytes)
    {
        analysis = std::make_unique<analysis_packet_app>(nullptr, receive_limit_bytes);
        analysis->interface_build_slot(QString());
        analysis_thread = std::make_unique<analysis_packet_thread>(nullptr, nullptr, 5, analysis.get());
        analysis->moveToThread(analysis_thread.get());
        analysis->attach_link(&link);
        QObject::connect(analysis.get(), &analysis_packet_app::xy_packet_anaylysis_finish_send, &gui,
                         [this](batch_ptr batch) {
                             for (uint32_t i = 0; batch && i < batch->count; ++i) {
                                 rxy_measure_info_t record;
                                 std::memcpy(&record, batch->data() + i * sizeof record, sizeof record);
                                 stamps.append(uint64_t(record.timestamp));
                             }
                         });
        QObject::connect(analysis.get(), &analysis_packet_app::data_lose_signal, &gui,
                         [this](app_config_signal_info_t info) { loss_texts.append(info.events.value(0).second); });
    }

    // One read of the sample thread that brings `bytes`.
    void read(const QByteArray &bytes)
    {
        fake.set_samples(bytes);
        ASSERT_TRUE(link.sample_step());
    }

    bool wait_for_stamps(int count)
    {
        return QTest::qWaitFor([&] { return stamps.size() >= count; }, watchdog_ms);
    }

    void TearDown() override
    {
        analysis_thread.reset(); // quits and joins
        analysis.reset();
        app_test::TearDown();
    }

    fake_link_operations fake;
    communication_app link{&fake};
    QObject gui;
    std::unique_ptr<analysis_packet_app> analysis;
    std::unique_ptr<analysis_packet_thread> analysis_thread;
    QList<uint64_t> stamps;
    QStringList loss_texts;
};

// While the analysis thread serves no events, what the reads bring waits in
// its bounded receive buffer and nowhere else: of 300 reads the process holds
// only the newest that fit the bound (a read is held as long as any copy of
// it is). Once the thread runs, those records go out and the loss is
// reported once.
TEST_F(stream_path_test, a_stalled_analysis_thread_holds_only_the_newest_bytes_and_reports_the_loss_once)
{
    constexpr int sent = 300;
    constexpr int kept = 4;
    make_analysis(kept * frames({1000}).size());
    std::vector<QByteArray> reads;
    for (int r = 1; r <= sent; ++r) {
        reads.push_back(frames({1000u * uint64_t(r)}));
        read(reads.back());
    }
    QList<int> held;
    for (int r = 0; r < sent; ++r)
        if (!reads[size_t(r)].isDetached())
            held.append(r + 1);
    EXPECT_EQ(held, (QList<int>{sent - 3, sent - 2, sent - 1, sent}));

    analysis_thread->start();
    ASSERT_TRUE(wait_for_stamps(kept));
    EXPECT_EQ(stamps, (QList<uint64_t>{1000u * (sent - 3), 1000u * (sent - 2), 1000u * (sent - 1), 1000u * sent}));
    EXPECT_EQ(loss_texts, QStringList{QStringLiteral("1")});
}

// An analysis thread that keeps up loses nothing: it sleeps while nothing
// waits, each read wakes it, and every record arrives once, in order.
TEST_F(stream_path_test, an_analysis_thread_that_keeps_up_is_woken_by_each_read_and_loses_nothing)
{
    make_analysis(analysis_packet_app::default_receive_limit_bytes);
    analysis_thread->start();
    QList<uint64_t> expected;
    for (int r = 1; r <= 20; ++r) {
        const uint64_t first = 1000u * uint64_t(3 * r);
        read(frames({first, first + 1000, first + 2000}));
        expected << first << first + 1000 << first + 2000;
        ASSERT_TRUE(wait_for_stamps(expected.size()));
        // Idle again before the next read comes: only that read can wake it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return analysis->idle(); }, watchdog_ms));
    }
    EXPECT_EQ(stamps, expected);
    EXPECT_TRUE(loss_texts.isEmpty());
}

} // namespace
