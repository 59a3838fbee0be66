// Client-side tests of the simulated instrument: everything is checked on
// the bytes a client receives, decoded by the test's own reader.

#include "tests/sim/sim_stream_decoder.h"
#include "tests/sim/sim_test_link.h"
#include "tests/common/hang_watchdog.h"
#include "tests/sim/sim_test_peer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr uint64_t mask_40 = (uint64_t(1) << 40) - 1;
constexpr uint64_t mask_48 = (uint64_t(1) << 48) - 1;

struct profile_case {
    const char* model;
    int demods;
    int rall_fields;
};

std::ostream& operator<<(std::ostream& os, const profile_case& p)
{
    return os << p.model;
}

const profile_case da2011{"DA2011", 8, 43};
const profile_case va2041{"VA2041", 6, 33};

QJsonObject fixture(const QString& model)
{
    QFile f(QString(LOCKIN_TEST_DATA_DIR) + "/" + model.toLower() + "_capability.json");
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

struct clocks_t {
    double dds_hz, xy_hz, adc_hz;
};

clocks_t clocks(const QString& model)
{
    const QJsonObject o = fixture(model);
    return {o["DDS Clk"].toDouble(), o["DMA_XY_CLK"].toObject()["Value"].toDouble(),
            o["DMA_ADC_CLK"].toObject()["Value"].toDouble()};
}

QByteArray number(double v)
{
    return QByteArray::number(v, 'g', 15);
}

template <typename T>
T read_le(const QByteArray& b, int offset)
{
    T v{};
    if (offset >= 0 && offset + int(sizeof(T)) <= b.size())
        std::memcpy(&v, b.constData() + offset, sizeof(T));
    return v;
}

// Start offsets of every section of a sectioned block, by kind 1..14.
std::map<int, std::vector<int>> section_offsets(const QByteArray& block)
{
    static const int sizes[14] = {12, 31, 21, 38, 14, 72, 26, 26, 101, 10, 19, 16, 60, 8};
    std::map<int, std::vector<int>> out;
    const int n = read_le<uint16_t>(block, 0);
    int pos = 2 + 2 * n;
    for (int kind = 1; kind <= 14 && kind <= n; ++kind) {
        const int count = read_le<uint8_t>(block, 2 + 2 * (kind - 1)) & 0x0F;
        for (int k = 0; k < count; ++k) {
            out[kind].push_back(pos);
            pos += sizes[kind - 1];
        }
    }
    EXPECT_EQ(pos, block.size()) << "sections must fill the block exactly";
    return out;
}

class sim_fixture {
protected:
    // The encodings are checked against the flat test signal, which is the
    // same whatever the outputs do.
    bool connect_to(const profile_case& p, const QStringList& extra = {})
    {
        return peer.start(p.model, QStringList{"--device", "flat"} + extra)
               && link.open_tcp("127.0.0.1", peer.tcp_port);
    }

    // Reads until a named record `name` (after `skip` earlier ones) arrives.
    decoded_named_record wait_named(sim_stream_decoder& d, QByteArray& buffer, const QByteArray& name,
                                    int timeout_ms = watchdog_ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeout_ms) {
            buffer += link.read_for(50);
            d.decode(buffer);
            for (const decoded_named_record& r : d.named_records)
                if (r.name == name)
                    return r;
        }
        return {};
    }

    // Reads the stream until `d` holds more than `count` frames of `demods`
    // demodulators, the link closes or the watchdog runs out.
    std::vector<decoded_frame> read_frames(sim_stream_decoder& d, QByteArray& buffer, int demods, size_t count)
    {
        QElapsedTimer t;
        t.start();
        while (d.frames(demods).size() <= count && !link.closed() && t.elapsed() < watchdog_ms) {
            buffer += link.read_for(50);
            d.decode(buffer);
        }
        return d.frames(demods);
    }

    sim_test_peer peer;
    sim_test_link link;
};

class sim_profile_test : public sim_fixture, public ::testing::TestWithParam<profile_case> {};

TEST_P(sim_profile_test, connection_sequence_answers_identity_and_json)
{
    const profile_case p = GetParam();
    ASSERT_TRUE(connect_to(p));
    EXPECT_EQ(link.ask("HSBI1\r", "\r"), "success\r");

    const QString identity = QString::fromLatin1(link.ask("*IDN?\r", "\r"));
    ASSERT_TRUE(identity.endsWith('\r'));
    EXPECT_EQ(QRegularExpression("([A-Z]{2}\\d{4}[A-Z]?)").match(identity).captured(1), p.model);
    EXPECT_FALSE(QRegularExpression("Ver[:]?([\\w\\.\\-]+)").match(identity).captured(1).isEmpty());
    EXPECT_FALSE(QRegularExpression("SN:([A-Z0-9]+)").match(identity).captured(1).isEmpty());

    link.write("JSON\r");
    const QByteArray json = link.read_for(watchdog_ms, [](const QByteArray& b) {
        return b.endsWith('}') && QJsonDocument::fromJson(b).isObject();
    });
    EXPECT_EQ(QJsonDocument::fromJson(json).object(), fixture(p.model));
}

TEST_P(sim_profile_test, demodulator_frames_follow_divider_and_settings)
{
    const profile_case p = GetParam();
    const clocks_t c = clocks(p.model);
    ASSERT_TRUE(connect_to(p, {"--noise", "0", "--amplitude", "0.5", "--max-rate", "5000"}));
    const uint32_t divider = uint32_t(c.xy_hz / 500); // 500 records per second
    EXPECT_EQ(link.ask("HTSI" + number(divider) + ";PHAS2,30;HARM3,2;FREQ1,1234.5\r", "\r"), "success\r");
    link.write("HTON1\r");
    QByteArray buffer;
    sim_stream_decoder d;
    const std::vector<decoded_frame> frames = read_frames(d, buffer, p.demods, 300);

    for (const QByteArray& payload : d.frame_payloads)
        EXPECT_EQ(payload.size() % (p.demods * 16 + 32), 0);
    ASSERT_GT(frames.size(), 300u);
    const uint64_t ticks = uint64_t(divider * c.dds_hz / c.xy_hz);
    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_EQ(((frames[i].status_word & mask_40) - (frames[i - 1].status_word & mask_40)) & mask_40, ticks)
            << "frame " << i;

    const decoded_frame& f = frames.back();
    const double r = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(f.x[0], r, 1e-12);
    EXPECT_NEAR(f.y[0], 0.0, 1e-12);
    EXPECT_NEAR(f.x[1], r * std::cos(-30 * pi / 180), 1e-12);
    EXPECT_NEAR(f.y[1], r * std::sin(-30 * pi / 180), 1e-12);
    EXPECT_NEAR(std::hypot(f.x[2], f.y[2]), r / 2, 1e-12);
    EXPECT_NEAR(double(f.osc_word[0] & mask_48) * c.dds_hz / 281474976710656.0, 1234.5,
                c.dds_hz / 281474976710656.0);
}

TEST_P(sim_profile_test, configuration_blocks_report_what_commands_set)
{
    const profile_case p = GetParam();
    ASSERT_TRUE(connect_to(p, {"--noise", "0", "--config-interval-ms", "100"}));
    EXPECT_EQ(link.ask("PHAS2,45;FREQ1,2500;HARM3,2;OFLT4,0.1;HTSI2000;OSSI400;SLVL0.25;AXDC2,1.5;"
                       "*PID2,6,0.75;SMOD3\r",
                       "\r"),
              "success\r");
    link.write("HTON1\r");
    sim_stream_decoder d;
    QByteArray buffer;
    const decoded_named_record block = wait_named(d, buffer, "mult-config");
    ASSERT_EQ(block.name, "mult-config");
    const QByteArray& b = block.payload;
    const double x1 = 0.5 / std::sqrt(2.0);
    if (p.demods == 8) {
        ASSERT_EQ(b.size(), 2310);
        EXPECT_EQ(read_le<double>(b, 472 + 8), 45.0);
        EXPECT_EQ(read_le<double>(b, 78), 2500.0);
        EXPECT_EQ(read_le<double>(b, 200), 2500.0);
        EXPECT_EQ(read_le<uint16_t>(b, 120 + 4), 2);
        EXPECT_EQ(read_le<double>(b, 560 + 24), 0.1);
        EXPECT_EQ(read_le<int32_t>(b, 1412), 2000);
        EXPECT_EQ(read_le<int32_t>(b, 1308), 400);
        EXPECT_EQ(read_le<double>(b, 632), 0.25);
        EXPECT_EQ(read_le<double>(b, 804 + 8), 1.5);
        EXPECT_EQ(read_le<double>(b, 924 + 8), 0.75);
        EXPECT_NEAR(read_le<double>(b, 1616), x1, 1e-12);
        EXPECT_EQ(read_le<float>(b, 2016 + 4), 1.5f);
        EXPECT_EQ(read_le<uint8_t>(b, 2032), 3); // generation in PM, as "SMOD" set it
    } else {
        const auto s = section_offsets(b);
        ASSERT_EQ(s.at(4).size(), 6u);
        EXPECT_EQ(read_le<double>(b, s.at(4)[1] + 20), 45.0);
        EXPECT_EQ(read_le<double>(b, s.at(3)[0] + 4), 2500.0);
        EXPECT_EQ(read_le<double>(b, s.at(4)[0] + 12), 2500.0);
        EXPECT_EQ(read_le<uint16_t>(b, s.at(4)[2] + 2), 2);
        EXPECT_EQ(read_le<double>(b, s.at(4)[3] + 28), 0.1);
        EXPECT_EQ(read_le<int32_t>(b, s.at(11)[0]), 2000);
        EXPECT_EQ(read_le<int32_t>(b, s.at(10)[0]), 400);
        EXPECT_EQ(read_le<double>(b, s.at(6)[0] + 4), 0.25);
        EXPECT_EQ(read_le<double>(b, s.at(8)[1] + 1), 1.5);
        EXPECT_EQ(read_le<double>(b, s.at(9)[1] + 5), 0.75);
        EXPECT_NEAR(read_le<double>(b, s.at(13)[0] + 4), x1, 1e-12);
        EXPECT_EQ(read_le<double>(b, s.at(14)[1]), 1.5);
        EXPECT_EQ(read_le<uint8_t>(b, s.at(6)[0] + 36), 3);
    }
}

// A console shows the raw-sample rate as one of the description's rates, so
// the instrument starts at one of them.
TEST_P(sim_profile_test, raw_samples_start_at_a_rate_the_description_lists)
{
    const profile_case p = GetParam();
    ASSERT_TRUE(connect_to(p, {"--config-interval-ms", "100"}));
    link.write("HTON1\r");
    sim_stream_decoder d;
    QByteArray buffer;
    const decoded_named_record block = wait_named(d, buffer, "mult-config");
    ASSERT_EQ(block.name, "mult-config");
    const int32_t divider = p.demods == 8 ? read_le<int32_t>(block.payload, 1308)
                                          : read_le<int32_t>(block.payload, section_offsets(block.payload).at(10)[0]);
    ASSERT_GT(divider, 0);
    const double rate_hz = clocks(p.model).adc_hz / divider;
    const QJsonArray listed =
        fixture(p.model)["Oscillscope"].toObject()["Descriptions"].toObject()["Sample Rate H"].toArray();
    const auto is_rate = [rate_hz](const QJsonValue& text) {
        const QStringList parts = text.toString().split(' ');
        const double scale = parts.value(1).startsWith('M') ? 1e6 : parts.value(1).startsWith('k') ? 1e3 : 1.0;
        return std::abs(parts.value(0).toDouble() * scale - rate_hz) <= 1e-5 * rate_hz;
    };
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), is_rate)) << rate_hz << " Hz";
}

// PID 1 reads AUX input 1, which follows AUX output 1; it is switched on at
// the instrument itself, not over the link.
TEST_P(sim_profile_test, pid_live_values_follow_the_source_and_a_locally_applied_enable)
{
    const profile_case p = GetParam();
    ASSERT_TRUE(connect_to(p, {"--noise", "0", "--config-interval-ms", "100"}));
    const QByteArray aux_in_1 = QByteArray::number(4 * p.demods);
    EXPECT_EQ(link.ask("AXDC1,0.4;*PID1,2," + aux_in_1 + ";*PID1,12,1;*PID1,6,0.5;*PID1,13,0.1;*PID2,2," +
                           aux_in_1 + ";*PID2,13,0.3\r",
                       "\r"),
              "success\r");
    ASSERT_TRUE(peer.control("apply *PID1,1,1"));
    EXPECT_FALSE(peer.control("apply *PID9,1,1"));
    link.write("HTON1\r");
    sim_stream_decoder d;
    QByteArray buffer;
    const decoded_named_record block = wait_named(d, buffer, "mult-config");
    ASSERT_EQ(block.name, "mult-config");
    const QByteArray& b = block.payload;
    // Offsets of enable, live input and live output of PID 1 and PID 2.
    int at[2][3];
    if (p.demods == 8) {
        for (int k = 0; k < 2; ++k)
            at[k][0] = 904 + k, at[k][1] = 1244 + 8 * k, at[k][2] = 1276 + 8 * k;
    } else {
        const auto s = section_offsets(b);
        for (int k = 0; k < 2; ++k)
            at[k][0] = s.at(9)[k], at[k][1] = s.at(9)[k] + 85, at[k][2] = s.at(9)[k] + 93;
    }
    EXPECT_EQ(read_le<uint8_t>(b, at[0][0]), 1);
    EXPECT_EQ(read_le<double>(b, at[0][1]), 0.4);
    EXPECT_DOUBLE_EQ(read_le<double>(b, at[0][2]), 0.1 + 0.5 * (1.0 - 0.4));
    EXPECT_EQ(read_le<uint8_t>(b, at[1][0]), 0);
    EXPECT_EQ(read_le<double>(b, at[1][1]), 0.4);
    EXPECT_EQ(read_le<double>(b, at[1][2]), 0.0) << "disabled";
}

TEST_P(sim_profile_test, rall_query_answers_one_line_with_the_model_field_count)
{
    const profile_case p = GetParam();
    ASSERT_TRUE(connect_to(p, {"--noise", "0"}));
    link.write("RALL?\r");
    sim_stream_decoder d;
    QByteArray buffer;
    const decoded_named_record rall = wait_named(d, buffer, "RALL");
    const QList<QByteArray> fields = rall.payload.split(',');
    ASSERT_EQ(fields.size(), p.rall_fields);
    EXPECT_NEAR(fields[0].toDouble(), 0.5 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(fields[2].toDouble(), 0.5 / std::sqrt(2.0), 1e-12); // R
    bool ok = false;
    fields.last().toUInt(&ok);
    EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(models, sim_profile_test, ::testing::Values(da2011, va2041),
                         [](const auto& info) { return std::string(info.param.model); });

// ADC words: which encoding the peer must use for a source, by model.
struct adc_case {
    profile_case profile;
    int source;
    int bits; // 24, 16 or 14
};

std::ostream& operator<<(std::ostream& os, const adc_case& a)
{
    return os << a.profile.model << " source " << a.source << ", " << a.bits << "-bit";
}

class sim_adc_test : public sim_fixture, public ::testing::TestWithParam<adc_case> {};

TEST_P(sim_adc_test, adc_words_carry_the_signal_at_the_divider_rate)
{
    const adc_case a = GetParam();
    const clocks_t c = clocks(a.profile.model);
    ASSERT_TRUE(connect_to(a.profile, {"--noise", "0", "--amplitude", "0.5", "--max-adc-rate", "50000"}));
    const double sample_rate = 20000;
    EXPECT_EQ(link.ask("OSSI" + number(c.adc_hz / sample_rate) + ";OSRC" + number(a.source)
                           + ";FREQ1,1000\r",
                       "\r"),
              "success\r");
    link.write("OSON1\r");
    // The samples' spacing on the sine below shows the divider; 200 are checked.
    QByteArray buffer;
    sim_stream_decoder d;
    QElapsedTimer t;
    t.start();
    while (d.adc_words().size() < 200 && t.elapsed() < watchdog_ms) {
        buffer += link.read_for(50);
        d.decode(buffer);
    }
    const std::vector<uint64_t> words = d.adc_words();
    const bool quad = a.profile.demods == 6;
    ASSERT_GE(words.size(), 200u);

    const double step = a.bits == 24 ? 3.0 / 8388607 : a.bits == 16 ? 0.0003125 : 7.0 / 65536;
    std::vector<double> first, second;
    for (uint64_t w : words) {
        if (quad) {
            for (int k = 0; k < 4; ++k) {
                const uint16_t field = uint16_t(w >> (16 * k));
                first.push_back(a.bits == 14 ? sim_stream_decoder::decode_14(field)
                                             : sim_stream_decoder::decode_16(field));
            }
        } else {
            const uint32_t low = uint32_t(w);
            first.push_back(a.bits == 24 ? sim_stream_decoder::decode_24(low)
                                         : sim_stream_decoder::decode_16(uint16_t(low >> 16)));
            second.push_back(sim_stream_decoder::decode_24(uint32_t(w >> 32)));
        }
    }
    for (size_t n = 0; n < 200; ++n) {
        const double phase = 2 * pi * 1000 * double(n) / sample_rate;
        ASSERT_NEAR(first[n], 0.5 * std::sin(phase), step) << "sample " << n;
        if (!second.empty()) {
            ASSERT_NEAR(second[n], 0.5 * std::cos(phase), 3.0 / 8388607) << "sample " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(encodings, sim_adc_test,
                         ::testing::Values(adc_case{da2011, 0, 24}, adc_case{da2011, 2, 16},
                                           adc_case{va2041, 0, 14}, adc_case{va2041, 1, 16}),
                         [](const auto& info) {
                             return std::string(info.param.profile.model) + "_source"
                                    + std::to_string(info.param.source);
                         });

// Four frequency combinations: FCMB<k> sets combination k, and a
// demodulator whose reference source is 3 + k - 1 runs at the sum it forms;
// combination k is reported in slot k - 1 of the combination fields.
TEST(sim_frequency_combination, a_demodulator_on_a_combination_runs_at_its_sum)
{
    sim_test_peer peer;
    sim_test_link link;
    ASSERT_TRUE(peer.start("DA2011", {"--noise", "0", "--config-interval-ms", "100"}));
    ASSERT_TRUE(link.open_tcp("127.0.0.1", peer.tcp_port));
    EXPECT_EQ(link.ask("FREQ1,1000;FREQ2,300;DMFR1,50;FCMB3,2,0,-1,1;DMOD2,5;FCMB1,3,2,0,0;DMOD1,3;DMOD3,2;"
                       "HARM3,2;DMFR3,70\r",
                       "\r"),
              "success\r");
    link.write("HTON1\r");
    sim_stream_decoder d;
    QByteArray buffer;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && d.named_records.isEmpty()) {
        buffer += link.read_for(50);
        d.decode(buffer);
    }
    ASSERT_FALSE(d.named_records.isEmpty());
    ASSERT_EQ(d.named_records.front().name, "mult-config");
    const QByteArray& b = d.named_records.front().payload;
    ASSERT_EQ(b.size(), 2310);
    EXPECT_EQ(read_le<double>(b, 200 + 8 * 1), 2 * 1000.0 - 300.0); // FreqComb3: 2 x Osc1 - 1 x Osc2
    EXPECT_EQ(read_le<double>(b, 200 + 8 * 0), 3 * 50.0);           // FreqComb1: 3 x Demod1's manual frequency
    EXPECT_EQ(read_le<double>(b, 200 + 8 * 2), 2 * 70.0);           // its own manual frequency x harmonic
    EXPECT_EQ(read_le<int32_t>(b, 264 + 8 * 2), 2);
    EXPECT_EQ(read_le<int32_t>(b, 328 + 8 * 2), -1);
    EXPECT_EQ(read_le<uint8_t>(b, 392 + 2), 0);
    EXPECT_EQ(read_le<uint8_t>(b, 400 + 2), 1);
    EXPECT_EQ(read_le<double>(b, 408 + 8 * 2), 300.0);
    EXPECT_EQ(read_le<int32_t>(b, 264 + 8 * 4), 0); // no fifth combination
}

// Lines the instrument must refuse.
class sim_rejected_line_test : public sim_fixture, public ::testing::TestWithParam<const char*> {};

TEST_P(sim_rejected_line_test, answers_fail)
{
    ASSERT_TRUE(connect_to(da2011));
    EXPECT_EQ(link.ask(QByteArray(GetParam()) + "\r", "\r"), "fail\r");
}

INSTANTIATE_TEST_SUITE_P(lines, sim_rejected_line_test,
                         ::testing::Values("PHAS9,1", "QQQQ1", "PHAS1,abc", "PHAS1,nan", "HARM1,0",
                                           "FREQ1,-5", "ISRC1,2,3", "*PID5,6,1", "*PID1,5,1", "HTSI0",
                                           "PHAS1,10;QQQQ", "FCMB5,1,0,0,0"));

struct firmware_case {
    const char* name;
    int image_bytes;
    int sent_bytes;
    bool burn_fail;
    const char* after_image;
    const char* after_commit;
};

std::ostream& operator<<(std::ostream& os, const firmware_case& f)
{
    return os << f.name;
}

class sim_firmware_test : public sim_fixture, public ::testing::TestWithParam<firmware_case> {};

TEST_P(sim_firmware_test, exchange_answers_exactly)
{
    const firmware_case f = GetParam();
    ASSERT_TRUE(connect_to(da2011, f.burn_fail ? QStringList{"--burn-fail"} : QStringList{}));
    EXPECT_EQ(link.ask("HTON0;OSON0\r", "\r"), "success\r");
    EXPECT_EQ(link.ask("OPUP" + QByteArray::number(f.image_bytes) + "\r", "\r"), "open flash burn\r");
    QByteArray image(f.sent_bytes, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7); // CR bytes and all, as any image holds them
    QByteArray answer;
    for (int off = 0; off < image.size(); off += 512)
        link.write(image.mid(off, 512));
    answer = link.read_for(watchdog_ms, [&f](const QByteArray& b) { return b.contains(f.after_image); });
    EXPECT_TRUE(answer.contains(f.after_image)) << answer.constData();
    EXPECT_EQ(link.ask("STUP\r", "\r"), f.after_commit);
    link.write("ABUP\r");
    EXPECT_TRUE(link.ask("*IDN?\r", "\r").contains("DA2011"));
}

INSTANTIATE_TEST_SUITE_P(
    cases, sim_firmware_test,
    ::testing::Values(firmware_case{"complete", 3000, 3000, false, "input burn data complete!\r", "burn finish\r"},
                      firmware_case{"overload", 1000, 1010, false, "input burn data overload!\r", "fail!\r"},
                      firmware_case{"burn_fails", 700, 700, true, "input burn data complete!\r", "fail!\r"}),
    [](const auto& info) { return std::string(info.param.name); });

class sim_link_test : public sim_fixture, public ::testing::Test {};

// An abort after this many of 3000 image bytes.
class sim_firmware_abort_test : public sim_fixture, public ::testing::TestWithParam<int> {};

TEST_P(sim_firmware_abort_test, abort_returns_to_commands)
{
    ASSERT_TRUE(connect_to(da2011));
    EXPECT_EQ(link.ask("OPUP3000\r", "\r"), "open flash burn\r");
    link.write(QByteArray(GetParam(), 'x'));
    link.write("ABUP\r");
    EXPECT_EQ(link.ask("*IDN?\r", "\r"), "Simulated DA2011 Ver:2.3.1 SN:DA20110001\r");
    EXPECT_EQ(link.ask("PHAS1,5\r", "\r"), "success\r");
}

INSTANTIATE_TEST_SUITE_P(image_bytes_sent, sim_firmware_abort_test, ::testing::Values(0, 1024));

TEST_F(sim_link_test, mixed_line_answers_fail_and_applies_its_valid_commands)
{
    ASSERT_TRUE(connect_to(da2011, {"--config-interval-ms", "100"}));
    EXPECT_EQ(link.ask("PHAS1,10;QQQQ;PHAS2,20\r", "\r"), "fail\r");
    link.write("HTON1\r");
    sim_stream_decoder d;
    QByteArray buffer;
    const QByteArray block = wait_named(d, buffer, "mult-config").payload;
    EXPECT_EQ(read_le<double>(block, 472), 10.0);
    EXPECT_EQ(read_le<double>(block, 480), 20.0);
}

// "*RST" puts every setting back to its power-on value and stops both
// streams, as an instrument's reset does: nothing streams until asked again.
TEST_F(sim_link_test, reset_restores_the_power_on_settings_and_stops_the_streams)
{
    ASSERT_TRUE(connect_to(da2011, {"--config-interval-ms", "100"}));
    EXPECT_EQ(link.ask("PHAS2,45;OSSI800\r", "\r"), "success\r");
    link.write("HTON1;OSON1\r");
    sim_stream_decoder d;
    QByteArray buffer;
    ASSERT_EQ(read_le<double>(wait_named(d, buffer, "mult-config").payload, 480), 45.0);

    link.write("*RST\r");
    QElapsedTimer t;
    t.start();
    while (d.status_lines.size() < 2 && t.elapsed() < watchdog_ms) {
        buffer += link.read_for(50);
        d.decode(buffer);
    }
    ASSERT_EQ(d.status_lines.size(), 2);
    EXPECT_EQ(d.status_lines.last(), "success\r");
    const int raw = d.adc_payloads.size();
    const int blocks = d.named_records.size();
    buffer += link.read_for(500);
    d.decode(buffer);
    EXPECT_EQ(d.frame_payloads.size(), d.frames_before_status.last());
    EXPECT_EQ(d.adc_payloads.size(), raw);
    EXPECT_EQ(d.named_records.size(), blocks);

    // Asked again, the stream reports the power-on settings.
    link.write("HTON1\r");
    sim_stream_decoder after;
    QByteArray rest;
    const QByteArray block = wait_named(after, rest, "mult-config").payload;
    EXPECT_EQ(read_le<double>(block, 480), 0.0);
    EXPECT_EQ(read_le<int32_t>(block, 1308), 512); // 7.8125 kHz of 4 MHz
}

TEST_F(sim_link_test, auto_phase_of_all_demodulators_turns_the_signal_onto_x)
{
    ASSERT_TRUE(connect_to(da2011, {"--noise", "0", "--signal-phase", "40"}));
    EXPECT_EQ(link.ask("HARM2,2;APHS0\r", "\r"), "success\r");
    link.write("RALL?\r");
    sim_stream_decoder d;
    QByteArray buffer;
    const QList<QByteArray> fields = wait_named(d, buffer, "RALL").payload.split(',');
    ASSERT_EQ(fields.size(), 43);
    for (int j = 0; j < 8; ++j) {
        EXPECT_NEAR(fields[4 * j + 1].toDouble(), 0.0, 1e-12) << "Y of demodulator " << j + 1;
        EXPECT_GT(fields[4 * j].toDouble(), 0.0) << "X of demodulator " << j + 1;
    }
}

TEST_F(sim_link_test, pseudo_terminal_serves_identity_and_stream)
{
    ASSERT_TRUE(peer.start("DA2011"));
    ASSERT_FALSE(peer.pty_path.isEmpty());
    ASSERT_TRUE(link.open_pty(peer.pty_path));
    EXPECT_TRUE(link.ask("*IDN?\r", "\r").contains("DA2011"));
    link.write("HTON1\r");
    QByteArray buffer;
    sim_stream_decoder d;
    const std::vector<decoded_frame> frames = read_frames(d, buffer, 8, 200);
    ASSERT_GT(frames.size(), 200u);
    EXPECT_EQ(d.skipped_bytes, 0);
    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_EQ(((frames[i].status_word - frames[i - 1].status_word) & mask_40), 200000u);
}

// The held answer comes only at the release, after the answers to what was
// asked later.
TEST_F(sim_link_test, a_held_identity_comes_at_its_release_and_later_ones_at_once)
{
    ASSERT_TRUE(peer.start("DA2011"));
    ASSERT_TRUE(link.open_pty(peer.pty_path));
    ASSERT_TRUE(peer.control("hold-identity on"));
    link.write("*IDN?\r");
    EXPECT_EQ(link.ask("PHAS1,5\r", "\r"), "success\r");
    const QByteArray identity = "Simulated DA2011 Ver:2.3.1 SN:DA20110001\r";
    EXPECT_EQ(link.ask("*IDN?\r", "\r"), identity);
    ASSERT_TRUE(peer.control("hold-identity off"));
    EXPECT_EQ(link.read_for(watchdog_ms, [](const QByteArray& b) { return b.endsWith('\r'); }), identity);
}

TEST_F(sim_link_test, discovery_answers_find_and_a_second_instrument_on_request)
{
    ASSERT_TRUE(peer.start("VA2041", {"--no-pty"}));
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress(QHostAddress::LocalHost), quint16(0)));
    auto collect = [&udp, this](int wanted) {
        udp.writeDatagram("FIND", QHostAddress::LocalHost, peer.udp_port);
        std::map<QString, QByteArray> answers;
        QElapsedTimer t;
        t.start();
        while (int(answers.size()) < wanted && t.elapsed() < watchdog_ms)
            if (udp.waitForReadyRead(100))
                while (udp.hasPendingDatagrams()) {
                    const QNetworkDatagram d = udp.receiveDatagram();
                    answers[d.senderAddress().toString()] = d.data();
                }
        return answers;
    };
    auto one = collect(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one["127.0.0.1"].contains("VA2041"));

    ASSERT_TRUE(peer.control("second on"));
    auto two = collect(2);
    ASSERT_EQ(two.size(), 2u);
    ASSERT_TRUE(two.count("127.0.0.2"));
    EXPECT_NE(two["127.0.0.1"], two["127.0.0.2"]);
    ASSERT_TRUE(link.open_tcp("127.0.0.2", peer.tcp_port));
    EXPECT_EQ(link.ask("*IDN?\r", "\r"), two["127.0.0.2"] + "\r");
}

TEST_F(sim_link_test, closes_after_the_set_number_of_bytes)
{
    ASSERT_TRUE(connect_to(da2011, {"--close-after", "1000"}));
    link.write("HTON1\r");
    const QByteArray all = link.read_for(watchdog_ms);
    EXPECT_TRUE(link.closed());
    EXPECT_EQ(all.size(), 1000);
}

// The application under test runs in the test's own thread: a command it
// sends from its event loop (a timer here, a window's tick there) while the
// test waits for it must still come.
TEST_F(sim_link_test, a_wait_for_a_command_lets_the_event_loop_send_it)
{
    ASSERT_TRUE(connect_to(da2011, {"--echo-commands"}));
    QTimer::singleShot(100, [this] { link.write("FREQ1,1234\r"); });
    EXPECT_TRUE(peer.wait_for_command(QStringLiteral("FREQ1,1234"), watchdog_ms));
}

// What the application asks for within one pause goes out as one line: a
// command's line may carry others before and after it. Reading through the
// command hands that line back whole, after the lines before it, and the
// next read starts after it.
TEST_F(sim_link_test, the_lines_through_a_command_end_with_its_whole_line)
{
    ASSERT_TRUE(connect_to(da2011, {"--echo-commands"}));
    link.write("PHAS1,10\rFREQ1,1000;PHAS2,20;TPHS-90\rPHAS3,30\r");
    QStringList lines;
    ASSERT_TRUE(peer.lines_through_command(QStringLiteral("PHAS2,20"), watchdog_ms, lines));
    EXPECT_EQ(lines, (QStringList{"PHAS1,10", "FREQ1,1000;PHAS2,20;TPHS-90"})) << lines.join('|').toStdString();
    ASSERT_TRUE(peer.lines_through_command(QStringLiteral("PHAS3,30"), watchdog_ms, lines));
    EXPECT_EQ(lines, QStringList{"PHAS3,30"}) << lines.join('|').toStdString();
}

// Commands awaited in order: the one awaited after another counts only
// after it, later in its line (where the line may hold it before it too)
// or in a later line; the wait ends with the line that completes the order.
TEST_F(sim_link_test, commands_awaited_in_order_end_with_the_line_that_completes_the_order)
{
    const struct {
        const char *written;
        QStringList left;
    } cases[] = {
        {"HTON1;HTON1;HTON0;SMOD1,0;SMOD2,0;HTON1\rFREQ1,5\rHTON1\rEND\r", {"FREQ1,5", "HTON1"}},
        {"HTON1;SMOD1,0;SMOD2,0\rFREQ1,5\rHTON1\rEND\r", {}},
    };
    ASSERT_TRUE(connect_to(da2011, {"--echo-commands"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        link.write(c.written);
        ASSERT_TRUE(peer.wait_for_commands_in_order({QStringLiteral("SMOD1,0"), QStringLiteral("HTON1")}, watchdog_ms));
        QStringList left;
        ASSERT_TRUE(peer.lines_before_command(QStringLiteral("END"), watchdog_ms, left));
        EXPECT_EQ(left, c.left) << left.join('|').toStdString();
    }
}

// The status-line words combine as the help says: each counts the status
// lines from its own request, lost ones too, one word may name several, and
// the extra one follows the next status line's place, whether that line
// went out or not. Four lines, answered "success", "fail", "success",
// "fail", as the instrument sends them, and a fifth.
TEST_F(sim_link_test, status_line_words_each_count_from_their_own_request)
{
    const struct {
        QStringList words;
        QByteArray sent;
    } cases[] = {
        {{"lose-status 1", "damage-status 2"}, "faXl\rsuccess\rfail\r"},
        {{"lose-status 2", "damage-status 1"}, "suXcess\rsuccess\rfail\r"},
        {{"lose-status 1", "extra-status"}, "success\rfail\rsuccess\rfail\r"},
        {{"damage-status 1", "extra-status"}, "suXcess\rsuccess\rfail\rsuccess\rfail\r"},
        {{"extra-status", "lose-status 2"}, "success\rsuccess\rsuccess\rfail\r"},
        {{"damage-status 2 3"}, "success\rfaXl\rsuXcess\rfail\r"},
        {{"lose-status 1 3"}, "fail\rfail\r"},
    };
    ASSERT_TRUE(connect_to(da2011));
    ASSERT_EQ(link.ask("PHAS1,1\r", "\r"), "success\r");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(", ").toStdString());
        for (const QString& word : c.words)
            ASSERT_TRUE(peer.control(word));
        // A fifth line, after the words are used up, ends what is read.
        link.write("PHAS1,2\rQQQQ\rPHAS1,3\rQQQQ\rPHAS1,4\r");
        const QByteArray expected = c.sent + "success\r";
        EXPECT_EQ(link.read_for(watchdog_ms,
                                [&](const QByteArray& b) { return b.count('\r') >= expected.count('\r'); }),
                  expected);
    }
}

TEST_F(sim_link_test, closes_on_request)
{
    ASSERT_TRUE(connect_to(da2011));
    link.write("HTON1\r");
    EXPECT_FALSE(link.read_for(watchdog_ms, [](const QByteArray& b) { return !b.isEmpty(); }).isEmpty());
    ASSERT_TRUE(peer.control("close"));
    link.read_for(watchdog_ms);
    EXPECT_TRUE(link.closed());
}

TEST_F(sim_link_test, garbage_between_records_leaves_every_record_readable)
{
    ASSERT_TRUE(connect_to(da2011));
    ASSERT_TRUE(peer.control("garbage on"));
    link.write("HTON1\r");
    QByteArray buffer;
    sim_stream_decoder d;
    const std::vector<decoded_frame> frames = read_frames(d, buffer, 8, 200);
    EXPECT_GT(d.skipped_bytes, 0);
    EXPECT_EQ(d.bad_records, 0);
    ASSERT_GT(frames.size(), 200u);
    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_EQ(((frames[i].status_word - frames[i - 1].status_word) & mask_40), 200000u);
}

// "corrupt" spoils whichever record comes next: a frame record, or a
// configuration block when one is due before the next frames. Either way one
// record is missing (a gap in the frames' time stamps or in the blocks'
// numbers) and the stream goes on around it.
struct corrupt_case {
    const char* name;
    QStringList options;
};

// The places where the frames (one a millisecond) or the numbered blocks
// skip one: each is a record the reader did not get.
int records_missing(const sim_stream_decoder& d, const std::vector<decoded_frame>& frames)
{
    int gaps = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        gaps += ((frames[i].status_word - frames[i - 1].status_word) & mask_40) != 200000u;
    std::vector<int> blocks;
    for (const decoded_named_record& r : d.named_records) {
        if (r.name == "mult-config")
            blocks.push_back(r.number);
    }
    for (size_t i = 1; i < blocks.size(); ++i)
        gaps += ((blocks[i] - blocks[i - 1]) & 0x7FFF) != 1;
    return gaps;
}

class sim_corrupt_length_test : public sim_fixture, public ::testing::TestWithParam<corrupt_case> {};

TEST_P(sim_corrupt_length_test, spoils_one_record_and_the_stream_goes_on)
{
    ASSERT_TRUE(connect_to(da2011, GetParam().options));
    link.write("HTON1\r");
    QByteArray buffer;
    sim_stream_decoder d;
    const size_t before = read_frames(d, buffer, 8, 20).size();
    ASSERT_TRUE(peer.control("corrupt"));
    const std::vector<decoded_frame> frames = read_frames(d, buffer, 8, before + 200);
    EXPECT_GE(d.bad_records, 1);
    ASSERT_GT(frames.size(), before + 200);
    const int gaps = records_missing(d, frames);
    EXPECT_EQ(gaps, 1);
}

// With a block in every tick and few frames, the spoiled record is mostly a
// block.
INSTANTIATE_TEST_SUITE_P(streams, sim_corrupt_length_test,
                         ::testing::Values(corrupt_case{"frames_between_blocks", {}},
                                           corrupt_case{"a_block_every_tick",
                                                        {"--config-interval-ms", "0", "--max-rate", "50"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// "damage-record N" flips the top bit of byte N of the next record and of
// no other, "damage-record N V" sets it to V: at its kind chunk's header,
// digit or line end, a reader gives that record up and the stream goes on
// around it, one record missing each time.
TEST_F(sim_link_test, damage_record_spoils_one_byte_of_the_next_record)
{
    ASSERT_TRUE(connect_to(da2011));
    link.write("HTON1\r");
    QByteArray buffer;
    sim_stream_decoder d;
    read_frames(d, buffer, 8, 20);
    const struct {
        int offset;
        int value; // -1: the top bit flipped
    } damages[] = {{0, -1}, {5, -1}, {8, -1}, {9, -1}, {12, -1}, {10, '7'}};
    for (const auto &damage : damages) {
        const int offset = damage.offset;
        SCOPED_TRACE(offset);
        const size_t before = d.frames(8).size();
        ASSERT_TRUE(peer.control(damage.value < 0 ? QStringLiteral("damage-record %1").arg(offset)
                                                  : QStringLiteral("damage-record %1 0x%2").arg(offset).arg(damage.value, 0, 16)));
        QByteArray sent;
        QElapsedTimer t;
        t.start();
        while (d.frames(8).size() <= before + 50 && t.elapsed() < watchdog_ms) {
            const QByteArray bytes = link.read_for(50);
            sent += bytes;
            buffer += bytes;
            d.decode(buffer);
        }
        std::set<QByteArray> heads; // one where the kind digit itself is set
        for (const char kind : {'0', '2'}) {
            QByteArray head = QByteArray("00000001\r\n") + kind + "\r\n";
            head[offset] = damage.value < 0 ? char(head[offset] ^ 0x80) : char(damage.value);
            heads.insert(head);
        }
        int damaged = 0;
        for (const QByteArray &head : heads)
            damaged += sent.count(head);
        EXPECT_EQ(damaged, 1);
    }
    const std::vector<decoded_frame> frames = d.frames(8);
    const int gaps = records_missing(d, frames);
    EXPECT_EQ(gaps, int(std::size(damages)));
}

TEST_F(sim_link_test, stall_holds_all_output_then_resumes_without_loss)
{
    ASSERT_TRUE(connect_to(da2011));
    link.write("HTON1\r");
    QByteArray buffer;
    sim_stream_decoder d;
    read_frames(d, buffer, 8, 20);
    // The stall lasts until the test ends it, so the quiet below does not
    // depend on how fast this machine runs.
    ASSERT_TRUE(peer.control("stall 600000"));
    // Whatever was in flight arrives first; then the line falls silent and
    // stays so. Without the stall the first loop would never end.
    QElapsedTimer t;
    t.start();
    for (QByteArray more = link.read_for(500); !more.isEmpty() && t.elapsed() < watchdog_ms;
         more = link.read_for(500))
        buffer += more;
    const QByteArray during = link.read_for(1000);
    EXPECT_TRUE(during.isEmpty()) << during.size() << " bytes during the stall";
    buffer += during;
    d.decode(buffer);
    ASSERT_TRUE(peer.control("stall 0"));
    const size_t before = d.frames(8).size();
    const std::vector<decoded_frame> frames = read_frames(d, buffer, 8, before + 300);
    ASSERT_GT(frames.size(), before + 300);
    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_EQ(((frames[i].status_word - frames[i - 1].status_word) & mask_40), 200000u);
}

// Under a cap of 10 records a second each 10 ms tick is due one record's
// frame, or a few after the simulator was held up: a record of 500 frames
// would take it 50 s. A flood fills whole records at once, however slowly
// this machine runs.
TEST_F(sim_link_test, flood_lifts_the_output_cap)
{
    ASSERT_TRUE(connect_to(da2011, {"--max-rate", "10"}));
    link.write("HTON1\r");
    QByteArray buffer;
    sim_stream_decoder d;
    read_frames(d, buffer, 8, 2);
    ASSERT_TRUE(peer.control("flood on"));
    const auto largest_record = [&d] {
        int frames = 0;
        for (const QByteArray &payload : qAsConst(d.frame_payloads))
            frames = std::max(frames, int(payload.size() / (8 * 16 + 32)));
        return frames;
    };
    QElapsedTimer t;
    t.start();
    while (largest_record() < 500 && !link.closed() && t.elapsed() < watchdog_ms) {
        buffer += link.read_for(50);
        d.decode(buffer);
    }
    EXPECT_GE(largest_record(), 500);
}

// The demodulator frames of a stream of one rate, the records missing
// between them by their time stamps (the first two a period apart), and
// those of them with the period seen again after them.
struct stamp_gaps {
    size_t frames = 0;
    qint64 missing = 0;
    qint64 confirmed = 0;
    bool whole_periods = true;
};

stamp_gaps gaps_in_stream(QByteArray bytes)
{
    sim_stream_decoder d;
    d.decode(bytes);
    const std::vector<decoded_frame> frames = d.frames(8);
    stamp_gaps gaps;
    gaps.frames = frames.size();
    if (frames.size() < 2)
        return gaps;
    const uint64_t step = (frames[1].status_word - frames[0].status_word) & mask_40;
    for (size_t i = 1; i < frames.size(); ++i) {
        const uint64_t delta = (frames[i].status_word - frames[i - 1].status_word) & mask_40;
        if (step == 0 || delta % step != 0) {
            gaps.whole_periods = false;
            return gaps;
        }
        gaps.missing += qint64(delta / step) - 1;
        if (delta == step)
            gaps.confirmed = gaps.missing;
    }
    return gaps;
}

// A stream switched off within a run of gaps, each after one record: the
// drops after the last period seen are in the gaps, but no reader can tell
// them from a slower rate, so only those before it are countable.
TEST_F(sim_link_test, only_drops_with_the_period_seen_after_them_are_countable)
{
    ASSERT_TRUE(connect_to(da2011));
    link.write("HTON1\r");
    QByteArray buffer = link.read_for(300);
    // 20 s of gaps of 9 at 1,000 records a second.
    QStringList gap_words{QStringLiteral("drop")};
    for (int i = 0; i < 2000; ++i)
        gap_words << QStringLiteral("9");
    ASSERT_TRUE(peer.control(gap_words.join(QLatin1Char(' '))));
    buffer += link.read_for(1000);
    link.write("HTON0\r");
    buffer += link.read_for(1000);
    const qint64 countable = peer.countable_drops();

    const stamp_gaps gaps = gaps_in_stream(buffer);
    ASSERT_GT(gaps.frames, 100u);
    ASSERT_TRUE(gaps.whole_periods);
    EXPECT_GT(gaps.missing, gaps.confirmed + 9) << "the stream went off after the gaps";
    EXPECT_EQ(countable, gaps.confirmed);
}

// Records that find the simulator's send FIFO full are dropped, and their
// time stamps are spent all the same: a reader sees every drop as a gap.
// The link runs out of room when its reader stops reading, or when the link
// itself takes nothing for a while (a choke) however fast the reader is.
struct link_room_case {
    const char *name;
    const char *choke; // the control line that chokes the link; null: the reader stops
};

class sim_link_room_test : public sim_fixture, public ::testing::TestWithParam<link_room_case> {};

TEST_P(sim_link_room_test, records_dropped_on_a_full_link_leave_gaps_in_the_time_stamps)
{
    ASSERT_TRUE(connect_to(da2011, {"--max-rate", "100000", "--backlog-bytes", "1048576", "--reuse-frame-values",
                                    "--config-interval-ms", "100000"}));
    EXPECT_EQ(link.ask("HTSI1\r", "\r"), "success\r"); // 1 MHz, capped at 100,000 records a second
    link.write("HTON1\r");
    QByteArray buffer = link.read_for(200);
    if (GetParam().choke) {
        ASSERT_TRUE(peer.control(GetParam().choke));
        buffer += link.read_for(1500);
    } else {
        QThread::msleep(1500); // not reading: the kernel's buffers fill, then the FIFO
    }
    buffer += link.read_for(2000); // drains the FIFO
    // Every drop so far has later records behind it; a drop from here to the
    // stop (a stalled simulator's burst) may not.
    const qint64 dropped_before_the_end = peer.dropped_records();
    buffer += link.read_for(300);
    link.write("HTON0\r");
    buffer += link.read_for(3000);
    const qint64 dropped = peer.dropped_records();
    const qint64 countable = peer.countable_drops();

    const stamp_gaps gaps = gaps_in_stream(buffer);
    ASSERT_GT(gaps.frames, 1000u);
    ASSERT_TRUE(gaps.whole_periods);
    EXPECT_GT(dropped_before_the_end, 0);
    EXPECT_GE(gaps.missing, dropped_before_the_end);
    EXPECT_LE(gaps.missing, dropped);
    EXPECT_EQ(countable, gaps.confirmed);
}

INSTANTIATE_TEST_SUITE_P(
    starved, sim_link_room_test,
    ::testing::Values(link_room_case{"reader_stops", nullptr}, link_room_case{"link_chokes", "choke 1500"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
