// Every rate row of the three models' descriptions, both lists: the divider
// a row sends runs the instrument at the rate the row's text gives, to the
// digits it shows (unless no whole divider of the clock gives it: then the
// nearest), and a report of that divider shows that row again.

#include "tools/analyser/raw_sample_controls.h"

#include "model/instrument_description.h"
#include "model/instrument_description_reader.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

struct described_model {
    const char *fixture;
    // The rows that no whole divider of the clock gives to their digits.
    QStringList rows_without_a_whole_divider;
};

const QStringList auxin_rows_of_a_4_mhz_clock = {"312.5 kHz",  "156.25 kHz", "78.125 kHz",
                                                 "39.0625 kHz", "19.5312 kHz", "9.76562 kHz",
                                                 "4.88281 kHz", "2.44141 kHz", "1.2207 kHz"};

const described_model models[] = {
    {"da2011_capability.json", auxin_rows_of_a_4_mhz_clock},
    {"zi2012_capability.json", auxin_rows_of_a_4_mhz_clock},
    {"va2041_capability.json", auxin_rows_of_a_4_mhz_clock + QStringList{"610.4 Hz"}},
};

instrument_description described(const char *fixture)
{
    QFile file(QStringLiteral(LOCKIN_TEST_DATA_DIR "/") + QLatin1String(fixture));
    instrument_description record;
    if (!file.open(QIODevice::ReadOnly) || !instrument_description_parse_json(record, file.readAll()))
        ADD_FAILURE() << fixture;
    return record;
}

// The rate a row's text gives and half a unit of its last digit, in Hz:
// "976.6 Hz" gives 976.6 +- 0.05. Trailing zeros are not written: "4 MHz"
// is 4.000 MHz, to four digits at least.
struct written_rate {
    double hz;
    double half_digit_hz;
};

written_rate read_row(const QString &text)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))? (Hz|kHz|MHz)$")).match(text);
    EXPECT_TRUE(match.hasMatch()) << text.toStdString();
    const double scale = match.captured(3) == "MHz" ? 1e6 : match.captured(3) == "kHz" ? 1e3 : 1;
    const double number = (match.captured(1) + QLatin1Char('.') + match.captured(2)).toDouble();
    const int last_digit = std::min(-match.capturedLength(2), int(std::floor(std::log10(number))) - 3);
    return {number * scale, 0.5 * std::pow(10.0, last_digit) * scale};
}

quint32 sent_divider(const QString &command)
{
    EXPECT_TRUE(command.startsWith(QLatin1String("OSSI"))) << command.toStdString();
    return command.mid(4).toUInt();
}

TEST(described_rate_rows, each_row_sends_the_divider_of_its_rate_and_its_divider_shows_it_again)
{
    for (const described_model &model : models) {
        const instrument_description description = described(model.fixture);
        const double clock_hz = description.dma_adc_clock.value;
        const QStringList sources = description.scope.trigger_source;
        QStringList without_whole_divider;
        for (const bool auxin : {false, true}) {
            QComboBox rates;
            QComboBox lengths;
            QComboBox source_box;
            raw_sample_controls controls(&rates, &lengths, &source_box,
                                         {description.scope.sample_rate_h, description.scope.sample_rate_l,
                                          description.scope.sample_length, sources},
                                         clock_hz);
            controls.fill();
            // The box shows the panel's first rate, 4 MHz, which the AUX
            // list lacks: on a row of its own until a listed rate is shown.
            ASSERT_TRUE(controls.set_trigger_source(sources.indexOf(auxin ? "Auxin1" : "Sigin1")));
            const QStringList listed = auxin ? description.scope.sample_rate_l : description.scope.sample_rate_h;
            ASSERT_FALSE(listed.isEmpty());
            for (int row = 0; row < listed.size(); ++row) {
                const QString text = listed[row];
                SCOPED_TRACE(testing::Message() << model.fixture << " " << text.toStdString());
                const quint32 divider = sent_divider(controls.rate_command(rates.findText(text)));
                const written_rate written = read_row(text);
                const double runs_hz = clock_hz / divider;
                // The nearest whole divider: its rate is the closest the clock gives.
                EXPECT_LE(std::abs(clock_hz / written.hz - divider), 0.5);
                if (std::abs(runs_hz - written.hz) > written.half_digit_hz * (1 + 1e-9))
                    without_whole_divider << text;

                controls.set_rate_divider(int(divider));
                EXPECT_EQ(rates.currentIndex(), row);
                EXPECT_EQ(rates.count(), listed.size()); // no row of its own
            }
        }
        EXPECT_EQ(without_whole_divider.join(", ").toStdString(),
                  model.rows_without_a_whole_divider.join(", ").toStdString())
            << model.fixture;
    }
}

// The figures the rows send: the rate as written, not rounded to whole hertz.
TEST(described_rate_rows, rows_below_whole_hertz_send_the_divider_of_their_written_rate)
{
    const instrument_description da2011 = described("da2011_capability.json");
    QComboBox rates;
    QComboBox lengths;
    QComboBox sources;
    raw_sample_controls controls(&rates, &lengths, &sources,
                                 {da2011.scope.sample_rate_h, da2011.scope.sample_rate_l, da2011.scope.sample_length,
                                  da2011.scope.trigger_source},
                                 da2011.dma_adc_clock.value);
    controls.fill();
    const struct {
        const char *source;
        const char *row;
        const char *command;
    } cases[] = {
        {"Sigin1", "976.6 Hz", "OSSI4096"},   // 976.5625 Hz
        {"Sigin1", "30.52 Hz", "OSSI131062"}, // 30.5199 Hz
        {"Auxin1", "1.192 Hz", "OSSI3355705"}, // 1.1920 Hz
        {"Auxin1", "312.5 kHz", "OSSI13"},    // 307.7 kHz: the nearest the 4 MHz clock gives
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(controls.set_trigger_source(da2011.scope.trigger_source.indexOf(c.source)));
        EXPECT_EQ(controls.rate_command(rates.findText(c.row)).toStdString(), c.command);
    }
}

} // namespace
