// The modulation panels' description records as the window model derives
// them from the DA2011 capability fixture with one and with two modulation
// sections, and the model flags that choose what the panels send.

#include "tools/modulation/modem_panel_descriptions.h"

#include "model/instrument_description_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

using descriptions = modem_panel_descriptions;
using gen = generation_engine;
using rows = demod_row_engine;

// Each test gets a fresh description parsed from the fixture. The edit changes the top-level JSON
// object before it is serialized again, so altered capabilities go through the same parser as the
// unaltered ones.
instrument_description described(const std::function<void(QJsonObject &)> &edit = {})
{
    QFile file(QStringLiteral(LOCKIN_TEST_DATA_DIR "/da2011_capability.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // The checks here are non-fatal: if the file cannot be read or parsed, the object is simply
    // empty and the calling test carries on with whatever the parser makes of it.
    QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    // An empty std::function tests false, and calling it would throw, so the default argument
    // leaves the fixture as it is.
    if (edit)
        edit(json);
    instrument_description d;
    EXPECT_TRUE(instrument_description_parse_json(d, QJsonDocument(json).toJson()));
    return d;
}

// Any count below 2 overwrites the second section with an empty object and keeps its key; 2 or
// more returns the fixture unchanged. Callers therefore pass only 1 or 2.
instrument_description with_sections(int sections)
{
    return described([sections](QJsonObject &json) {
        if (sections < 2)
            json.insert(QStringLiteral("Modulate Ch2"), QJsonObject());
    });
}

// The entry must be flagged as well as carry the range. Bounds are compared as exact doubles,
// without tolerance, and the last argument only labels a failure.
void expect_range(const component_entry &entry, double min, double max, const char *unit, const char *what)
{
    EXPECT_TRUE(entry.flag) << what;
    EXPECT_EQ(entry.description.min, min) << what;
    EXPECT_EQ(entry.description.max, max) << what;
    EXPECT_EQ(entry.description.unit, QLatin1String(unit)) << what;
}

const QStringList modes{"AM", "FM", "PM"};

// Builds the expected option lists, one copy of the three modes per section: 2 gives {{AM, FM,
// PM}, {AM, FM, PM}}. The order of the modes matters, because the lists are compared element by
// element.
QList<QStringList> modes_times(int sections)
{
    QList<QStringList> lists;
    for (int k = 0; k < sections; ++k)
        lists << modes;
    return lists;
}

TEST(modem_panel_descriptions, channel_panels_hold_an_entry_pair_per_section_and_the_modes_of_all)
{
    for (int sections : {1, 2}) {
        SCOPED_TRACE(sections);
        const instrument_description d = with_sections(sections);
        const mod_list::panel_description list = descriptions::channel_list(d);
        const mod_demod_process::panel_description page = descriptions::side_band_page(d);
        EXPECT_EQ(list.demodulator_count, 8);
        EXPECT_EQ(list.entries[mod_list::mode_entry].description.values, modes_times(sections));
        EXPECT_FALSE(list.entries[mod_list::enable_entry].flag);
        EXPECT_FALSE(list.entries[2].flag);
        // The loop covers both sections even when only one is described, so it also proves that
        // the entries of the missing section stay unflagged. The entries for the two sections are
        // adjacent, hence the index plus k.
        for (int k = 0; k < 2; ++k) {
            const bool present = k < sections;
            EXPECT_EQ(list.entries[std::size_t(mod_list::carrier_source_entry + k)].flag, present) << k;
            EXPECT_EQ(list.entries[std::size_t(mod_list::upper_frequency_entry + k)].flag, present) << k;
            EXPECT_EQ(page.entries[std::size_t(mod_demod_process::lower_order_entry + k)].flag, present) << k;
        }
        const QStringList ch1_demodulators{"Demod1", "Demod2", "Demod3"};
        const QStringList oscillators{"Osc1", "Osc2"};
        // The options come as two groups, demodulators first and oscillators second. The first
        // section's list must be the same whether or not a second section exists.
        EXPECT_EQ(list.entries[mod_list::carrier_source_entry].description.values,
                  QList<QStringList>({ch1_demodulators, oscillators}));
        EXPECT_EQ(page.entries[mod_demod_process::upper_source_entry].description.values,
                  QList<QStringList>({ch1_demodulators, oscillators}));
        expect_range(list.entries[mod_list::carrier_order_entry], -1000, 1000, "", "F1 order");
        expect_range(list.entries[mod_list::lower_order_entry], -1000, 1000, "", "F2 order");
        expect_range(list.entries[mod_list::upper_frequency_entry], 0.001, 5e6, "Hz", "oscillator frequency");
        expect_range(page.entries[mod_demod_process::demod_frequency_entry + 2], 0.001, 5e6, "Hz", "demod frequency");
        // Every result entry carries the modes of all sections, as the channel list's mode entry
        // does.
        for (const component_entry &entry : descriptions::results(d).entries)
            EXPECT_EQ(entry.description.values, modes_times(sections));
        // A range entry keeps the option lists the entries before it left.
        EXPECT_EQ(list.entries[mod_list::carrier_order_entry].description.values,
                  list.entries[std::size_t(mod_list::carrier_source_entry + sections - 1)].description.values);
    }
}

TEST(modem_panel_descriptions, generation_panels_carry_ports_amplitude_phase_and_depth_as_a_fraction)
{
    for (int sections : {1, 2}) {
        SCOPED_TRACE(sections);
        const instrument_description d = with_sections(sections);
        const generation_list::panel_description list = descriptions::generation_rows(d);
        const mod_generation_process::panel_description page = descriptions::generation_page(d);
        QList<QStringList> ports;
        // Each section contributes its own one-element list, numbered from 1, so two sections give
        // {{"sineout 1"}, {"sineout 2"}} rather than one list of two ports.
        for (int k = 0; k < sections; ++k)
            ports << QStringList{QStringLiteral("sineout %1").arg(k + 1)};
        EXPECT_EQ(page.entries[gen::port_entry].description.values, ports);
        EXPECT_EQ(page.entries[gen::carrier_source_entry].description.values.size(), sections);
        // Unlike the channel list, where one entry holds the modes of all sections, each mode
        // entry here holds a single section's modes. The second section has the next entry, which
        // is flagged only when that section exists.
        EXPECT_EQ(page.entries[gen::mode_entry].description.values, QList<QStringList>{modes});
        EXPECT_EQ(page.entries[gen::mode_entry + 1].flag, sections == 2);

        expect_range(page.entries[gen::amplitude_entry], 0, 10, "V", "amplitude");
        EXPECT_EQ(page.entries[gen::amplitude_entry].value, 1.0);
        EXPECT_EQ(page.entries[gen::offset_entry].value, 0.0);
        // Phase and load range over +-180 degrees whatever the output says.
        expect_range(page.entries[gen::phase_entry], -180, 180, "V", "phase");
        expect_range(page.entries[gen::load_entry], -180, 180, "V", "load");
        // The instrument gives the AM depth in percent; "AMDP" takes a fraction.
        expect_range(page.entries[gen::am_depth_entry], 0, 1, "%", "AM depth");
        expect_range(page.entries[gen::fm_deviation_entry], 0, 2.5e6, "Hz", "FM deviation");
        expect_range(page.entries[gen::pm_deviation_entry], 0, 180, "degree", "PM deviation");
        // The modulating frequency ends at 2.5 MHz, half the 5 MHz limit of the oscillator
        // frequency in the channel list.
        expect_range(page.entries[gen::frequency_entry], 0.001, 2.5e6, "Hz", "modulating frequency");

        EXPECT_TRUE(list.entries[generation_list::state_entry].flag);
        // The rows repeat the page's entries one place later, behind the state entry: page entry 0
        // is row entry 1, and so on. A new page entry has to keep this shift. Ranges and units are
        // not compared here.
        for (std::size_t i = 0; i < page.entries.size(); ++i) {
            EXPECT_EQ(list.entries[i + 1].flag, page.entries[i].flag) << i;
            EXPECT_EQ(list.entries[i + 1].value, page.entries[i].value) << i;
            EXPECT_EQ(list.entries[i + 1].description.values, page.entries[i].description.values) << i;
        }
    }
}

TEST(modem_panel_descriptions, demodulator_rows_exist_only_for_the_instruments_demodulators)
{
    // The count follows the instrument up to 8 and the rows up to 3: 2 demodulators give count 2
    // and 2 rows, while 12 give count 8 and 3 rows.
    const struct {
        int demodulators;
        int expected_count;
        int rows_present;
    } cases[] = {{2, 2, 2}, {8, 8, 3}, {12, 8, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.demodulators);
        // toObject() returns a copy, so the changed object has to be inserted back at each level,
        // innermost first; otherwise the new channel count would never reach the outer JSON.
        const instrument_description d = described([&c](QJsonObject &json) {
            QJsonObject lock_in = json.value(QStringLiteral("lock_in")).toObject();
            QJsonObject demodulators = lock_in.value(QStringLiteral("Demodulators")).toObject();
            demodulators.insert(QStringLiteral("Channel"), c.demodulators);
            lock_in.insert(QStringLiteral("Demodulators"), demodulators);
            json.insert(QStringLiteral("lock_in"), lock_in);
        });
        const demod_list::panel_description list = descriptions::demodulator_rows(d);
        const mod_pm_demod_process::panel_description pm = descriptions::pm_rows(d);
        EXPECT_EQ(list.demodulator_count, c.expected_count);
        EXPECT_EQ(pm.demodulator_count, c.expected_count);
        EXPECT_FALSE(list.entries[0].flag);
        EXPECT_FALSE(list.entries[1].flag);
        for (int row = 0; row < rows::rows; ++row) {
            const bool present = row < c.rows_present;
            // Entries are stored column by column, with one entry per row in each column. In a
            // table of 3 rows, column 2 of row 1 is at first + 3 * 2 + 1 = first + 7. The
            // demodulator list starts its table after its head entries, the PM panel at 0.
            const auto at = [row](auto &entries, int first, int column) -> const component_entry & {
                return entries[std::size_t(first + rows::rows * column + row)];
            };
            EXPECT_EQ(at(list.entries, demod_list::head_entries, rows::present_column).flag, present) << row;
            EXPECT_EQ(at(pm.entries, 0, rows::present_column).flag, present) << row;
            // A row without a demodulator has no flagged signal source either. It skips the range
            // checks below, which require flagged entries.
            if (!present) {
                EXPECT_FALSE(at(list.entries, demod_list::head_entries, rows::signal_source_kind).flag) << row;
                continue;
            }
            // value(0) yields an empty list when there are no options, so a missing list fails the
            // size check instead of indexing out of range. The 7 options hold even with 2
            // demodulators.
            EXPECT_EQ(at(pm.entries, 0, rows::reference_source_kind).description.values.value(0).size(), 7);
            expect_range(at(list.entries, demod_list::head_entries, rows::time_constant_kind), 1e-6, 3000, "s", "TC");
            expect_range(at(list.entries, demod_list::head_entries, rows::sync_kind), 1e-6, 3000, "s", "sync");
            expect_range(at(pm.entries, 0, rows::harmonic_kind), 1, 10000, "", "harmonic");
        }
    }
}

TEST(modem_panel_descriptions, model_flags_compare_the_model_exactly)
{
    // Only the exact names ZA2042 and ZI2012 are indexed here; a lower-case spelling or an added
    // suffix is not. The dual flag follows the channel count alone: ZA2042 with 1 channel is
    // indexed but not dual, and ZA2042A with 2 is the reverse.
    const struct {
        const char *model;
        int channels;
        bool indexed;
        bool dual;
    } cases[] = {
        {"ZA2042", 1, true, false}, {"ZI2012", 2, true, true},   {"za2042", 2, false, true},
        {"ZA2042A", 2, false, true}, {"DA2011", 2, false, true}, {"VA2041", 1, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        const instrument_description d = described([&c](QJsonObject &json) {
            json.insert(QStringLiteral("MODEL"), QLatin1String(c.model));
            json.insert(QStringLiteral("Instrument Channel"), c.channels);
        });
        EXPECT_EQ(descriptions::indexed(d), c.indexed);
        EXPECT_EQ(descriptions::dual_channel(d), c.dual);
    }
}

} // namespace
