#include "link/chunk_response_parser.h"

#include "config_block_bytes.h"
#include "stream_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace stream_bytes;

namespace {

// Runs each test in a scratch working directory so the application log it
// writes can be read back.
class parser_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        old_dir = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(old_dir); }

    QStringList log_lines() const
    {
        QFile file(dir.filePath("log/ktx.log"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Parse passes 100 ms apart, as the analysis steps parse, for `ms` of
    // the test clock; returns the last pass's result.
    int passes_for(qint64 ms, QByteArray &buffer, qint64 &now_ms)
    {
        int result = 0;
        for (qint64 end = now_ms + ms; now_ms < end;) {
            now_ms += pass_ms;
            result = parser.parse_and_sort(buffer, 2);
        }
        return result;
    }

    static constexpr qint64 pass_ms = 100;
    QTemporaryDir dir;
    QString old_dir;
    chunk_response_parser parser;
};

TEST_F(parser_test, status_lines_around_a_record_are_stripped)
{
    QByteArray buffer = "success\r" + adc_record({1, 0xFFFFFFFFFFFFFFFFull}) + "fail\r";
    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 0);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(parser.take_adc_words(), (std::vector<quint64>{1, 0xFFFFFFFFFFFFFFFFull}));
    EXPECT_TRUE(parser.adc_words_empty());
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(parser_test, record_split_over_two_calls_waits_for_the_rest)
{
    const QByteArray whole = adc_record({7, 8});
    for (int cut = 1; cut < whole.size(); ++cut) {
        QByteArray buffer = whole.left(cut);
        ASSERT_EQ(parser.parse_and_sort(buffer, 2), 0) << "cut " << cut;
        ASSERT_EQ(buffer, whole.left(cut)) << "cut " << cut;
        ASSERT_TRUE(parser.adc_words_empty());
        buffer += whole.mid(cut);
        ASSERT_EQ(parser.parse_and_sort(buffer, 2), 0) << "cut " << cut;
        ASSERT_TRUE(buffer.isEmpty());
        ASSERT_EQ(parser.take_adc_words(), (std::vector<quint64>{7, 8})) << "cut " << cut;
    }
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(parser_test, garbage_without_header_keeps_the_last_nine_bytes)
{
    QByteArray buffer = "abcdefghijkl";
    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 1);
    EXPECT_EQ(buffer, QByteArray("defghijkl"));

    QByteArray one = "x";
    EXPECT_EQ(parser.parse_and_sort(one, 2), 0);
    EXPECT_EQ(one, QByteArray("x"));
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(parser_test, garbage_before_and_between_records_is_skipped_in_the_same_call)
{
    QByteArray buffer = "\x01\x02junk" + adc_record({5}) + "0\r\n\r\nmore junk" + adc_record({6});
    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 1);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(parser.take_adc_words(), (std::vector<quint64>{5, 6}));
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(parser_test, payload_without_line_end_logs_and_resumes_at_next_header)
{
    QByteArray bad = "00000002\r\nabXY";
    QByteArray buffer = bad + adc_record({9});
    const int size_at_failure = buffer.size();
    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 1);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(parser.take_adc_words(), (std::vector<quint64>{9}));
    const QStringList lines = log_lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("ERROR : 'chunk length fail 2'")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QString("ERROR : 'chunk analysis fail %1 error: 2'").arg(size_at_failure)))
        << lines[1].toStdString();
}

TEST_F(parser_test, status_line_inside_a_record_fails_it_with_a_bad_header)
{
    QByteArray buffer = chunk("1") + "success\r" + chunk(words({1})) + "0\r\n\r\n" + adc_record({2});
    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 1);
    EXPECT_EQ(parser.take_adc_words(), (std::vector<quint64>{2}));
    const QStringList lines = log_lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].contains("error: 1'")) << lines[0].toStdString();
}

TEST_F(parser_test, length_above_the_largest_record_is_no_header)
{
    // Without the bound the parser would wait for 4 GiB of payload.
    QByteArray buffer = "FFFFFFFF\r\n" + QByteArray(40, 'z') + adc_record({3});
    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 1);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(parser.take_adc_words(), (std::vector<quint64>{3}));

    // 2 MiB for the record, 12 bytes of it for the chunk's framing.
    QByteArray limit = "001FFFF4\r\n";
    EXPECT_TRUE(chunk_response_parser::is_chunk_header(limit, 0));
    QByteArray above = "001FFFF5\r\n";
    EXPECT_FALSE(chunk_response_parser::is_chunk_header(above, 0));
}

TEST_F(parser_test, length_that_would_carry_a_record_past_the_largest_fails_it_at_once)
{
    // 7fffffff stands for the 32-bit edge; 001ffff4 fits as a lone chunk but
    // not after the record's kind chunk.
    for (const QByteArray &length : {QByteArray("7fffffff"), QByteArray("001ffff4")}) {
        SCOPED_TRACE(length.toStdString());
        QByteArray buffer = chunk("1") + length + "\r\n" + QByteArray(20, 'q') + adc_record({4});
        EXPECT_EQ(parser.parse_and_sort(buffer, 2), 1);
        EXPECT_TRUE(buffer.isEmpty());
        EXPECT_EQ(parser.take_adc_words(), (std::vector<quint64>{4}));
    }
    const QStringList lines = log_lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith("error: 1'")) << lines[1].toStdString();
}

// One damaged hex digit: a 128-byte frame chunk whose header claims 1 MiB,
// and the stream stops inside it, so nothing behind it shows the length
// wrong. The record is given up once the stream has been silent for the
// stall limit, and the loss is reported and logged once.
TEST_F(parser_test, record_with_a_damaged_length_is_given_up_after_the_stall_limit)
{
    qint64 now_ms = 1000;
    parser.set_clock_for_tests([&now_ms] { return now_ms; });
    const QByteArray damaged = chunk("0") + "00100000\r\n" + QByteArray(128, '\x11');
    QByteArray buffer = adc_record({1}) + damaged;

    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 0);
    EXPECT_EQ(parser.take_adc_words(), (std::vector<quint64>{1}));
    EXPECT_EQ(buffer, damaged);

    EXPECT_EQ(passes_for(chunk_response_parser::stall_limit_ms - pass_ms, buffer, now_ms), 0);
    EXPECT_EQ(buffer, damaged);
    EXPECT_TRUE(log_lines().isEmpty());

    EXPECT_EQ(passes_for(pass_ms, buffer, now_ms), 1);
    EXPECT_TRUE(buffer.isEmpty());
    const QStringList lines = log_lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("ERROR : 'chunk analysis fail ") && lines[0].endsWith("error: 4'"))
        << lines[0].toStdString();

    buffer = adc_record({4});
    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 0);
    EXPECT_EQ(parser.take_adc_words(), (std::vector<quint64>{4}));
    EXPECT_EQ(log_lines().size(), 1);
}

// A damaged length whose claimed payload already holds the end of its
// record and the start of the next one cannot be right: the record is given
// up at once, and the records behind it go out in the same pass.
TEST_F(parser_test, a_record_end_inside_a_damaged_length_gives_the_record_up_at_once)
{
    const QByteArray frame_record = chunk("0") + "00100080\r\n" + QByteArray(128, '\x11') + "\r\n0\r\n\r\n";
    const QByteArray config_record = chunk("2") + "0010000B\r\nmult-config\r\n" + chunk("7")
                                     + chunk(QByteArray(64, '\x22')) + "0\r\n\r\n";
    QByteArray twenty_in_a_row;
    std::vector<quint64> twenty_words;
    for (quint64 n = 0; n < 20; ++n) {
        twenty_in_a_row += frame_record + adc_record({n});
        twenty_words.push_back(n);
    }
    twenty_words.push_back(99);
    struct damage_case {
        const char *name;
        QByteArray stream;
        std::vector<quint64> words;
        int losses;
    };
    const damage_case cases[] = {
        {"frame chunk", adc_record({1}) + frame_record + adc_record({2}), {1, 2}, 1},
        {"name chunk of a configuration block", config_record + adc_record({3}), {3}, 1},
        {"status line after the record end", frame_record + "success\r" + adc_record({4}), {4}, 1},
        {"twenty in a row", twenty_in_a_row + adc_record({99}), twenty_words, 20},
    };
    for (const damage_case &c : cases) {
        SCOPED_TRACE(c.name);
        chunk_response_parser fresh;
        fresh.set_clock_for_tests([] { return qint64(0); });
        const int logged_before = log_lines().size();
        QByteArray buffer = c.stream;
        EXPECT_EQ(fresh.parse_and_sort(buffer, 2), 1);
        EXPECT_TRUE(buffer.isEmpty());
        EXPECT_EQ(fresh.take_adc_words(), c.words);
        EXPECT_TRUE(fresh.config_packets_empty());
        EXPECT_EQ(log_lines().size() - logged_before, c.losses);
    }
}

// Damaged lengths that nothing disproves, one behind the other (the stream
// broke off inside each record): once the stream falls silent they are
// given up together, so the record behind them waits no longer than one
// stall limit after the last bytes came.
TEST_F(parser_test, damaged_lengths_in_a_row_hold_delivery_no_longer_than_one_stall_limit)
{
    qint64 now_ms = 0;
    parser.set_clock_for_tests([&now_ms] { return now_ms; });
    const QByteArray broken_off = chunk("1") + "00100000\r\n" + words({7});
    const std::map<qint64, QByteArray> arrivals = {
        {0, broken_off}, {1000, broken_off}, {2000, broken_off}, {2500, adc_record({9})}};
    QByteArray buffer;
    qint64 delivered_at = -1;
    for (; now_ms <= 10000 && delivered_at < 0; now_ms += 500) {
        const auto arrival = arrivals.find(now_ms);
        if (arrival != arrivals.end())
            buffer += arrival->second;
        parser.parse_and_sort(buffer, 2);
        if (!parser.adc_words_empty())
            delivered_at = now_ms;
    }
    ASSERT_GE(delivered_at, 0);
    EXPECT_EQ(parser.take_adc_words(), (std::vector<quint64>{9}));
    EXPECT_LE(delivered_at - 2500, chunk_response_parser::stall_limit_ms);
    EXPECT_EQ(log_lines().size(), 3);
}

// A stream that stops a few bytes into the next header leaves bytes that
// cannot start a record: once the stream has been silent for the stall
// limit they go, so the buffer empties and the analysis can rest.
TEST_F(parser_test, a_partial_header_left_behind_goes_after_the_stall_limit)
{
    qint64 now_ms = 0;
    parser.set_clock_for_tests([&now_ms] { return now_ms; });
    for (const QByteArray &tail : {QByteArray("0"), QByteArray("000000"), QByteArray("00000001\r")}) {
        SCOPED_TRACE(tail.toStdString());
        QByteArray buffer = adc_record({1}) + tail;
        EXPECT_EQ(parser.parse_and_sort(buffer, 2), 0);
        EXPECT_EQ(parser.take_adc_words(), (std::vector<quint64>{1}));
        EXPECT_EQ(buffer, tail);
        EXPECT_EQ(passes_for(chunk_response_parser::stall_limit_ms - pass_ms, buffer, now_ms), 0);
        EXPECT_EQ(buffer, tail);
        EXPECT_EQ(passes_for(pass_ms, buffer, now_ms), 1);
        EXPECT_TRUE(buffer.isEmpty());
    }
}

// A record that arrives slowly is never given up while its bytes still
// come, however long it takes in all, and records completed before it do
// not count against it.
TEST_F(parser_test, slow_records_that_complete_are_never_given_up)
{
    qint64 now_ms = 0;
    parser.set_clock_for_tests([&now_ms] { return now_ms; });
    const QByteArray capture = record({"1", QByteArray(65536 * 8, '\x07')}); // 65536 points
    const QByteArray stream = capture + adc_record({1}) + capture + adc_record({2});
    QByteArray buffer;
    size_t words_seen = 0;
    for (int start = 0; start < stream.size(); start += 200000) {
        buffer += stream.mid(start, 200000);
        ASSERT_EQ(parser.parse_and_sort(buffer, 2), 0) << "at " << start;
        words_seen += parser.take_adc_words().size();
        now_ms += chunk_response_parser::stall_limit_ms / 3;
    }
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(words_seen, 2 * 65536u + 2);
    EXPECT_TRUE(log_lines().isEmpty());
}

// How a loaded machine delivers: a record of a thousand 160-byte frames
// coming in over several seconds, its pieces closer together than the stall
// limit; or the parse held up for longer than the limit while the reading
// thread, held up as well, has not handed the record's rest on yet, which
// the next pass brings. Neither is a silent stream: the record arrives whole.
TEST_F(parser_test, a_record_that_a_busy_machine_delivers_slowly_arrives_whole)
{
    const QByteArray frames(1000 * 160, '\x33');
    const QByteArray whole = frames_record(frames) + adc_record({5});
    struct timing_case {
        const char *name;
        int piece_bytes;
        qint64 gap_ms; // between passes, each bringing the next piece
        qint64 first_gap_ms; // before the second pass
    };
    const timing_case cases[] = {
        {"pieces every 0.5 s for 8 s", 10000, 500, 500},
        {"pieces every 2.9 s", 40000, 2900, 2900},
        {"a pass 20 s late, the rest one pass later", whole.size() / 2, pass_ms, 20000},
    };
    for (const timing_case &c : cases) {
        SCOPED_TRACE(c.name);
        chunk_response_parser fresh;
        qint64 now_ms = 0;
        fresh.set_clock_for_tests([&now_ms] { return now_ms; });
        QByteArray buffer = whole.left(c.piece_bytes);
        int discarded = fresh.parse_and_sort(buffer, 2);
        now_ms += c.first_gap_ms;
        discarded |= fresh.parse_and_sort(buffer, 2); // nothing new yet
        for (int start = c.piece_bytes; start < whole.size(); start += c.piece_bytes) {
            now_ms += c.gap_ms;
            buffer += whole.mid(start, c.piece_bytes);
            discarded |= fresh.parse_and_sort(buffer, 2);
        }
        EXPECT_EQ(discarded, 0);
        EXPECT_TRUE(buffer.isEmpty());
        EXPECT_EQ(fresh.frame_bytes(2).size(), size_t(frames.size()));
        EXPECT_EQ(fresh.take_adc_words(), (std::vector<quint64>{5}));
    }
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(parser_test, lower_case_hex_lengths_are_accepted)
{
    const QByteArray payload = words({1, 2}) + QByteArray(152, '\0'); // 0xa8 bytes, 21 words
    QByteArray buffer = chunk("1", true) + chunk(payload, true) + "0\r\n\r\n";
    ASSERT_TRUE(buffer.contains("000000a8\r\n"));
    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 0);
    std::vector<quint64> expected(21, 0);
    expected[0] = 1;
    expected[1] = 2;
    EXPECT_EQ(parser.take_adc_words(), expected);
}

TEST_F(parser_test, record_without_its_end_marker_stays)
{
    const QByteArray partial = chunk("1") + chunk(words({1}));
    QByteArray buffer = partial;
    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 0);
    EXPECT_EQ(buffer, partial);
    EXPECT_TRUE(parser.adc_words_empty());
}

TEST_F(parser_test, header_test_needs_ten_bytes_and_hex_digits)
{
    struct header_case {
        QByteArray bytes;
        qsizetype position;
        bool header;
    };
    const header_case cases[] = {
        {"0000000a\r\n", 0, true},
        {"xx0000000A\r\n", 2, true},
        {"0000000a\r", 0, false},
        {"0000000g\r\n", 0, false},
        {"0000 00a\r\n", 0, false},
        {"0000000a\n\r", 0, false},
        {"0000000a\r\n", 1, false},
        {"0000000a\r\n", -1, false},
    };
    for (const header_case &c : cases)
        EXPECT_EQ(chunk_response_parser::is_chunk_header(c.bytes, c.position), c.header)
            << c.bytes.toStdString() << " at " << c.position;
}

struct frame_case {
    int payload_bytes;
    int variant;
    size_t frames_128;
    size_t frames_160;
    int discarded; // a payload of no whole number of frames holds none
};

class frame_sorting : public parser_test, public ::testing::WithParamInterface<frame_case> {};

TEST_P(frame_sorting, keeps_whole_frames_of_the_variant)
{
    const frame_case c = GetParam();
    QByteArray payload(c.payload_bytes, '\0');
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i);
    QByteArray buffer = frames_record(payload);
    EXPECT_EQ(parser.parse_and_sort(buffer, c.variant), c.discarded);
    EXPECT_EQ(parser.frame_bytes(0).size(), c.frames_128 * 128);
    EXPECT_EQ(parser.frame_bytes(1).size(), c.frames_160 * 160);
    const std::vector<char> &kept = parser.frame_bytes(c.variant == 0 ? 0 : 1);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), payload.constData()));
}

INSTANTIATE_TEST_SUITE_P(parser, frame_sorting,
                         ::testing::Values(frame_case{300, 0, 0, 0, 1}, frame_case{300, 1, 0, 0, 1},
                                           frame_case{320, 2, 0, 2, 0}, frame_case{256, 0, 2, 0, 0},
                                           frame_case{127, 0, 0, 0, 1}, frame_case{300, 3, 0, 0, 1}),
                         [](const ::testing::TestParamInfo<frame_case> &info) {
                             return "payload_" + std::to_string(info.param.payload_bytes) + "_variant_"
                                 + std::to_string(info.param.variant);
                         });

// A status line the ledger cannot pair for sure (here after one that no
// line drew) may be that of any line waiting that draws one, and of no
// other: the frames break there where one of those restarts the records,
// and are divided where one changes what they measure, for the inputs it
// names.
TEST_F(parser_test, an_unsure_status_line_breaks_and_divides_the_frames_only_where_a_line_waiting_may)
{
    const struct {
        QStringList lines;
        size_t breaks;
        int anew_marks;
        int anew_inputs;
    } cases[] = {
        {{"SLVL0.3;", "SLVL0.4;"}, 0, 0, 0},
        {{"SLVL0.3;", "HTSI100;"}, 1, 1, 0},
        {{"ISRC2,1;", "SLVL0.4;"}, 0, 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.join(' ').toStdString());
        command_ledger ledger;
        chunk_response_parser unsure;
        unsure.follow_ledger(&ledger);
        ledger.parse_connection(ledger.begin_connection());
        QByteArray stray = "success\r";
        unsure.parse_and_sort(stray, 0);
        for (const QString &line : c.lines)
            ledger.writing({line}, 0);
        QByteArray buffer =
            frames_record(QByteArray(2 * 128, '\0')) + "success\r" + frames_record(QByteArray(128, '\0'));
        unsure.parse_and_sort(buffer, 0);
        const std::vector<chunk_response_parser::frame_break> breaks = unsure.frame_breaks(0);
        ASSERT_EQ(breaks.size(), c.breaks);
        for (const chunk_response_parser::frame_break &at : breaks) {
            EXPECT_EQ(at.frames, 2u);
            EXPECT_EQ(at.kind, chunk_response_parser::stream_break::command);
            EXPECT_FALSE(at.surely);
            EXPECT_EQ(at.divider, std::optional<quint32>(100));
        }
        int anew_marks = 0;
        int anew_inputs = 0;
        for (const chunk_response_parser::stream_mark &mark : unsure.stream_marks(0)) {
            if (mark.kind == chunk_response_parser::stream_mark::anew) {
                EXPECT_EQ(mark.frames, 2u);
                ++anew_marks;
                anew_inputs |= mark.raw_inputs;
            }
        }
        EXPECT_EQ(anew_marks, c.anew_marks);
        EXPECT_EQ(anew_inputs, c.anew_inputs);
    }
}

// An answer that comes while a later query waits behind a line that draws
// a status line may be either query's, unless no status line went missing:
// a later status line that leaves no line waiting, with no doubt between,
// shows that, and the answer stands as all the lines taken before it.
// The instrument's reports of its record rate and the console's switches it
// took stand where they came among the frames: a configuration block gives
// the divider it reports (one that reports none, nothing), the status lines
// of "HTON0" and "HTON1" the stream's switch.
TEST_F(parser_test, reports_and_the_consoles_switches_stand_where_they_came_among_the_frames)
{
    using namespace config_block_bytes;
    const std::map<int, int> trigger = {{11, 1}};
    QByteArray reporting = sectioned_block(trigger);
    put(reporting, section_offset(trigger, 11, 0), wire::i32, 2000);
    const QByteArray silent = sectioned_block({{2, 1}});
    command_ledger ledger;
    parser.follow_ledger(&ledger);
    ledger.parse_connection(ledger.begin_connection());
    ledger.writing({QStringLiteral("HTON0;")}, 0);
    ledger.writing({QStringLiteral("HTON1;")}, 0);
    const QByteArray frame = QByteArray(128, '\0');
    QByteArray buffer = frames_record(frame + frame) + named_record("mult-config", "1", reporting)
        + frames_record(frame) + named_record("mult-config", "2", silent) + "success\r" + frames_record(frame)
        + "success\r";
    parser.parse_and_sort(buffer, 0);
    using kind = chunk_response_parser::stream_break;
    const std::vector<chunk_response_parser::frame_break> breaks = parser.frame_breaks(0);
    ASSERT_EQ(breaks.size(), 3u);
    EXPECT_EQ(breaks[0].frames, 2u);
    EXPECT_EQ(breaks[0].kind, kind::report);
    EXPECT_EQ(breaks[0].divider, std::optional<quint32>(2000));
    EXPECT_EQ(breaks[1].frames, 3u);
    EXPECT_EQ(breaks[1].kind, kind::command);
    EXPECT_EQ(breaks[1].records_on, std::optional<bool>(false));
    EXPECT_TRUE(breaks[1].surely);
    EXPECT_EQ(breaks[2].frames, 4u);
    EXPECT_EQ(breaks[2].kind, kind::command);
    EXPECT_EQ(breaks[2].records_on, std::optional<bool>(true));
    EXPECT_EQ(breaks[2].divider, std::nullopt);
}

// A record whose kind chunk's header is damaged leaves the parser, after
// the 13 bytes of that chunk (too few to hold a record), at the next
// chunk's header: what it reads from there holds none of what a record of
// its kind holds, and the frames break where the lost record stood; so
// they do at a kind chunk alone after foreign bytes, and at a record of a
// kind the format does not know. Foreign bytes before a whole record hid
// none: the frames run on across them.
TEST_F(parser_test, a_record_whose_kind_chunk_header_is_damaged_breaks_the_frames_where_it_stood)
{
    const QByteArray frame(128, '\0');
    const auto damaged = [](QByteArray record, int byte) {
        record[byte] = '?';
        return record;
    };
    struct damage {
        std::string what;
        QByteArray between;
        size_t breaks;
        size_t frames;
        int discarded = 1;
    };
    std::vector<damage> cases;
    for (int byte = 0; byte < chunk_response_parser::header_bytes; ++byte)
        cases.push_back({"frames, header byte " + std::to_string(byte), damaged(frames_record(frame + frame), byte), 1,
                         2});
    cases.push_back({"raw words", damaged(adc_record({1, 2}), 3), 1, 2});
    cases.push_back({"a report", damaged(named_record("mult-config", "1", QByteArray(64, '\1')), 0), 1, 2});
    cases.push_back({"a sweep answer", damaged(named_record("RALL", "1", "1,2,3"), 8), 1, 2});
    cases.push_back({"foreign bytes before raw words' kind alone", "junk" + record({"1"}), 1, 2});
    cases.push_back({"foreign bytes before frames", "junk" + frames_record(frame + frame), 0, 4});
    cases.push_back({"foreign bytes before raw words", "\r\n0\r\n" + adc_record({1}), 0, 2});
    cases.push_back({"a record of a kind the format does not know", record({"3", words({1})}), 1, 2});
    for (const damage &c : cases) {
        SCOPED_TRACE(c.what);
        chunk_response_parser each;
        QByteArray buffer = frames_record(frame) + c.between + frames_record(frame);
        EXPECT_EQ(each.parse_and_sort(buffer, 0), c.discarded);
        EXPECT_TRUE(buffer.isEmpty());
        EXPECT_EQ(each.frame_bytes(0).size(), c.frames * 128);
        const std::vector<chunk_response_parser::frame_break> breaks = each.frame_breaks(0);
        ASSERT_EQ(breaks.size(), c.breaks);
        for (const chunk_response_parser::frame_break &at : breaks) {
            EXPECT_EQ(at.frames, 1u);
            EXPECT_EQ(at.kind, chunk_response_parser::stream_break::lost_bytes);
        }
    }
}

// A record's kind digit damaged on the way (one bit, or the top bit the
// line flips): every record read from it holds none of what the digit
// says, so none is read as another kind: no raw words from frames, no
// frames from raw words, no report or answer from either. The frames break
// where it stood, as lost bytes. Frames and raw words whose payload is
// whole in both units cannot be told apart by their bytes; the raw words
// here are not whole frames, as the instrument's records mostly are not.
TEST_F(parser_test, a_record_whose_kind_digit_is_damaged_is_lost_bytes_never_another_kind)
{
    QList<uint64_t> samples;
    for (uint64_t n = 1; n <= 33; ++n)
        samples << n;
    const struct {
        const char *name;
        QByteArray record;
        char kind;
    } records[] = {
        {"two frames", frames_record(QByteArray(256, '\x5a')), '0'},
        {"33 raw words", adc_record(samples), '1'},
        {"a report", named_record("mult-config", "1", QByteArray(64, '\1')), '2'},
        {"a sweep answer", named_record("RALL", "1", "1,2,3"), '2'},
    };
    constexpr int kind_byte = chunk_response_parser::header_bytes;
    const QByteArray frame(128, '\0');
    for (const auto &r : records) {
        ASSERT_EQ(r.record[kind_byte], r.kind);
        QByteArray turned_into = "0123456789?";
        turned_into += char(r.kind ^ 0x80);
        turned_into.remove(turned_into.indexOf(r.kind), 1);
        for (const char digit : turned_into) {
            if (r.kind == '0' && digit == '1')
                continue; // two frames are 32 whole raw words
            SCOPED_TRACE(std::string(r.name) + " read as kind " + std::to_string(int(uint8_t(digit))));
            QByteArray damaged = r.record;
            damaged[kind_byte] = digit;
            chunk_response_parser each;
            QByteArray buffer = frames_record(frame) + damaged + frames_record(frame);
            EXPECT_EQ(each.parse_and_sort(buffer, 0), 1) << "bytes given up";
            EXPECT_TRUE(buffer.isEmpty());
            EXPECT_EQ(each.frame_bytes(0).size(), 2 * frame.size()) << "the frames around it alone";
            EXPECT_TRUE(each.adc_words_empty());
            EXPECT_TRUE(each.config_packets_empty());
            EXPECT_TRUE(each.rall_packets_empty());
            const std::vector<chunk_response_parser::frame_break> breaks = each.frame_breaks(0);
            ASSERT_EQ(breaks.size(), 1u);
            EXPECT_EQ(breaks[0].frames, 1u);
            EXPECT_EQ(breaks[0].kind, chunk_response_parser::stream_break::lost_bytes);
        }
    }
}

// A record whole but for its kind digit hid no status line: the ledger's
// count stays sure across it, and the line after it acts surely.
TEST_F(parser_test, a_record_whose_kind_digit_is_damaged_leaves_the_status_line_count_sure)
{
    command_ledger ledger;
    parser.follow_ledger(&ledger);
    ledger.parse_connection(ledger.begin_connection());
    ledger.writing({QStringLiteral("HTSI100;")}, 0);
    QByteArray damaged = frames_record(QByteArray(128, '\0'));
    damaged[chunk_response_parser::header_bytes] = '7';
    QByteArray buffer = damaged + "success\r";
    EXPECT_EQ(parser.parse_and_sort(buffer, 0), 1);
    const std::vector<chunk_response_parser::frame_break> breaks = parser.frame_breaks(0);
    ASSERT_EQ(breaks.size(), 2u);
    EXPECT_EQ(breaks[0].kind, chunk_response_parser::stream_break::lost_bytes);
    EXPECT_EQ(breaks[1].kind, chunk_response_parser::stream_break::command);
    EXPECT_TRUE(breaks[1].surely);
}

TEST_F(parser_test, a_later_status_line_that_shows_the_count_whole_proves_an_answers_lines_taken)
{
    const QByteArray answer = named_record("RALL", "1", "1,2,3");
    const QByteArray lost = QByteArray(40, '\x01') + frames_record(QByteArray(128, '\0'));
    const QStringList levels{"SLVL0.3;", "RALL?;", "SLVL0.4;", "RALL?;"};
    const QByteArray ok = "success\r";
    const struct {
        const char *name;
        QStringList lines;
        QByteArray stream;
        QVector<bool> proven;
        const char *then_written = nullptr; // then its status line comes
    } cases[] = {
        {"the next level's status line", levels, ok + answer + ok, {true}},
        {"nothing yet", levels, ok + answer, {false}},
        {"bytes lost, then the status line", levels, ok + answer + lost + ok, {false}},
        // The second answer shows the count sure again, by lines whose
        // status lines went missing after the first answer or before it.
        {"bytes lost, an answer that shows the count, then a status line", levels + QStringList{"SLVL0.5;"},
         ok + answer + lost + answer + ok, {false, true}},
        {"two queries in a row: the answer may be the second's", {"SLVL0.3;", "RALL?;", "RALL?;", "SLVL0.4;"},
         ok + answer + ok, {false}},
        // The count is sure again after the next level's status line, and
        // exact at the status line of a level written then.
        {"the count in doubt at the answer", levels, lost + answer + ok, {false}, "SLVL0.5;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        command_ledger ledger;
        chunk_response_parser proving;
        proving.follow_ledger(&ledger);
        ledger.parse_connection(ledger.begin_connection());
        for (const QString &line : c.lines)
            ledger.writing({line}, 0);
        QByteArray buffer = c.stream;
        proving.parse_and_sort(buffer, 0);
        if (c.then_written) {
            ledger.writing({QString::fromLatin1(c.then_written)}, 0);
            buffer += ok;
            proving.parse_and_sort(buffer, 0);
        }
        const QVector<rall_packet_struct_info> answers = proving.take_rall_packets();
        ASSERT_EQ(answers.size(), c.proven.size());
        for (int i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i].lines_sure, c.proven[i]) << i;
            // The ledger keeps it for an answer handed on before the proof.
            if (c.proven[i]) {
                EXPECT_EQ(ledger.answer_line(answers[i].lines_taken), answers[i].lines_taken + 1) << i;
            }
        }
    }
}

// A query's answer lost, then the next level's status line lost, whole or
// in damaged bytes: the answer after them may be either query's, so the
// status line of a rate line written then may be that line's, and the
// frames break there, as where the rate took.
TEST_F(parser_test, after_a_lost_answer_and_a_lost_status_line_a_rate_lines_status_line_breaks_the_frames)
{
    const QByteArray answer = named_record("RALL", "1", "1,2,3");
    const QByteArray frame = frames_record(QByteArray(128, '\0'));
    const QByteArray damaged = QByteArray(40, '\x01') + frame;
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "lost whole" : "damaged");
        command_ledger ledger;
        chunk_response_parser parser;
        parser.follow_ledger(&ledger);
        ledger.parse_connection(ledger.begin_connection());
        for (const char *line : {"SLVL0.3;", "RALL?;", "SLVL0.4;", "RALL?;"})
            ledger.writing({QString::fromLatin1(line)}, 0);
        QByteArray buffer = "success\r" + frame + (whole ? QByteArray() : damaged) + answer;
        parser.parse_and_sort(buffer, 0);
        ledger.writing({QStringLiteral("HTSI100;")}, 0);
        buffer += "success\r" + frame;
        parser.parse_and_sort(buffer, 0);
        const std::vector<chunk_response_parser::frame_break> breaks = parser.frame_breaks(0);
        ASSERT_FALSE(breaks.empty());
        EXPECT_EQ(breaks.back().frames, whole ? 1u : 2u);
        EXPECT_EQ(breaks.back().kind, chunk_response_parser::stream_break::command);
        EXPECT_EQ(breaks.back().divider, 100u);
        EXPECT_FALSE(breaks.back().surely);
    }
}

// Raw words are whole: a payload with a part of one more is no raw words'.
TEST_F(parser_test, adc_payload_with_a_trailing_partial_word_is_given_up_whole)
{
    QByteArray buffer = record({"1", words({0x0807060504030201ull, 42}) + "abcd"});
    EXPECT_EQ(parser.parse_and_sort(buffer, 0), 1);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_TRUE(parser.adc_words_empty());
    ASSERT_EQ(parser.frame_breaks(0).size(), 1u);
    EXPECT_EQ(parser.frame_breaks(0)[0].kind, chunk_response_parser::stream_break::lost_bytes);
}

TEST_F(parser_test, named_records_go_to_their_lists)
{
    const QByteArray config_body("\x01\x00\x02\x00mult", 8);
    QByteArray buffer = named_record("mult-config", "65537", config_body)
        + named_record(QByteArray("RALL\0x", 6), "7", QByteArray("1,2,3\0tail", 10));
    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 0);

    const auto configs = parser.take_config_packets();
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs[0].name, QString("mult-config"));
    EXPECT_EQ(configs[0].number, 1); // kept in 16 bits
    EXPECT_EQ(configs[0].payload, config_body);
    EXPECT_TRUE(parser.config_packets_empty());

    const auto ralls = parser.take_rall_packets();
    ASSERT_EQ(ralls.size(), 1);
    EXPECT_EQ(ralls[0].name, QString("RALL"));
    EXPECT_EQ(ralls[0].number, 7);
    EXPECT_EQ(ralls[0].text, QString("1,2,3"));
    EXPECT_TRUE(parser.rall_packets_empty());
}

// A named record of a name the console does not read is the instrument's
// own; a kind the format does not know, or a record short of its kind's
// chunks, is one damaged on the way: lost bytes, dropped without a log line
// as foreign bytes are.
TEST_F(parser_test, records_outside_the_known_kinds_are_dropped_quietly)
{
    QByteArray other = named_record("other", "1", "x");
    EXPECT_EQ(parser.parse_and_sort(other, 2), 0);
    EXPECT_TRUE(parser.frame_breaks(2).empty());
    QByteArray buffer = record({"3", words({1})}) + record({"1"}) + record({"2", "RALL", "1"})
        + record({"x1", words({2})}) + record({"0"}) + record({"00", QByteArray(160, '\0')});
    EXPECT_EQ(parser.parse_and_sort(buffer, 2), 1);
    EXPECT_EQ(parser.frame_breaks(2).size(), 1u) << "one break where nothing came between";
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_TRUE(parser.adc_words_empty());
    EXPECT_TRUE(parser.rall_packets_empty());
    EXPECT_TRUE(parser.config_packets_empty());
    EXPECT_TRUE(parser.frames_empty(1));
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(parser_test, parse_stream_returns_every_chunk_of_each_record)
{
    QByteArray buffer = "fail\r" + record({"2", "RALL", "3", "a,b", "extra"}) + adc_record({1});
    QVector<response_record_t> records;
    EXPECT_EQ(parser.parse_stream(buffer, records), 0);
    ASSERT_EQ(records.size(), 2);
    ASSERT_EQ(records[0].chunks.size(), 5);
    EXPECT_EQ(records[0].chunks[4].payload, QByteArray("extra"));
    EXPECT_EQ(records[0].chunks[3].length, 3);
    EXPECT_EQ(records[1].chunks[1].payload, words({1}));
    EXPECT_TRUE(parser.adc_words_empty());
}

} // namespace

// Little-endian values read from the front of a buffer; a buffer too short
// for the type reads 0 instead of reading past its end.
TEST(chunk_response_parser_values, read_from_the_front_little_endian_or_zero_when_short)
{
    const QByteArray word("\x01\x02\x03\x04\x05\x06\x07\x08\xff", 9);
    EXPECT_EQ(chunk_response_parser::read_first_word(word), 0x0807060504030201ull);
    EXPECT_EQ(chunk_response_parser::read_first_word(word.left(7)), 0u);
    EXPECT_EQ(chunk_response_parser::read_first_word(QByteArray()), 0u);

    EXPECT_EQ(chunk_response_parser::bytes_to_value<quint16>(word), 0x0201u);
    EXPECT_EQ(chunk_response_parser::bytes_to_value<quint16>(word.left(1)), 0u);
    EXPECT_EQ(chunk_response_parser::bytes_to_value<quint32>(word), 0x04030201u);
    EXPECT_EQ(chunk_response_parser::bytes_to_value<quint32>(word.left(3)), 0u);

    const struct {
        QByteArray bytes;
        double as_double;
        float as_float;
    } reals[] = {
        {QByteArray("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8), 1.0, 0.0f},
        {QByteArray("\x00\x00\xc0\xbf\x00\x00\x00\x00", 8), 1.5894245817e-314, -1.5f},
        {QByteArray("\x00\x00\xc0\xbf", 4), 0.0, -1.5f},
    };
    for (const auto &r : reals) {
        SCOPED_TRACE(r.bytes.toHex().toStdString());
        EXPECT_NEAR(chunk_response_parser::bytes_to_value<double>(r.bytes), r.as_double, 1e-320);
        EXPECT_EQ(chunk_response_parser::bytes_to_value<float>(r.bytes), r.as_float);
    }
}
