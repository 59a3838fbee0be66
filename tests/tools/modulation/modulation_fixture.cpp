/*
 * Builds panel descriptions from fixed choice lists and ranges, and drives line edits to check
 * what they send and show. The builders fill a default panel_description through set, taking
 * choices from lists and limits from range; the two demodulator tables share demodulator_columns,
 * and generation_rows reuses generation_page. Entries that exist once per section lie side by
 * side, so base + k picks section k. check_typed_entries types into a panel's edits and compares
 * the result with the commands caught by the caller's spy.
 */
#include "tests/tools/modulation/modulation_fixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace modulation_fixture {

namespace {

const QStringList modes{"AM", "FM", "PM"};
const QStringList side_band_carriers{"Osc1", "Osc2", "Manual"};
// Position 2 is "Demod1 Manual" here but "Manual" in side_band_carriers, so an index means the
// same in both only for Osc1 and Osc2.
const QStringList side_band_uppers{"Osc1", "Osc2", "Demod1 Manual", "Demod2 Manual", "Demod3 Manual"};
const QStringList pm_references{"Osc1", "Osc2", "Manual"};
const QStringList filter_slopes{"6 dB/Oct",  "12 dB/Oct", "18 dB/Oct", "24 dB/Oct",
                                "30 dB/Oct", "36 dB/Oct", "42 dB/Oct", "48 dB/Oct"};
const QStringList reference_sources{"Osc1", "Osc2", "Manual", "FreqComb1", "FreqComb2", "FreqComb3", "FreqComb4"};
const QStringList generation_carriers{"Osc1", "Osc2"};
const QStringList modulating_sources{"Osc1", "Osc2", "Manual"};

// The outer list holds one inner list per alternative: per section for the modes, or side-band and
// PM choices for a source. min, max and unit keep their defaults.
component_description lists(const QList<QStringList> &values)
{
    component_description d;
    d.values = values;
    return d;
}

component_description range(double min, double max, const char *unit = "")
{
    component_description d;
    d.min = min;
    d.max = max;
    d.unit = QString::fromLatin1(unit);
    return d;
}

// Raises the flag as well, so an entry that no builder passes here keeps the state its default
// panel_description gave it.
void set(component_entry &entry, const component_description &description, double value = 0)
{
    entry.flag = true;
    entry.description = description;
    entry.value = value;
}

QList<QStringList> modes_of(int sections)
{
    QList<QStringList> all;
    for (int k = 0; k < sections; ++k)
        all << modes;
    return all;
}

template <typename entries_type> void demodulator_columns(entries_type &entries, int first, int demodulators)
{
    // Entries run column by column with three rows each: with first 0, column 4 of row 1 is 0 + 3
    // * 4 + 1 = 13. The stride stays 3 whatever demodulators is, so the nine columns always span
    // 27 entries.
    const auto at = [&](int column, int row) -> component_entry & {
        return entries[std::size_t(first + 3 * column + row)];
    };
    for (int row = 0; row < 3; ++row) {
        // With 2 demodulators, row 2 only has its column 0 flag lowered; its other eight columns
        // are left as they were.
        if (row >= demodulators) {
            at(0, row).flag = false;
            continue;
        }
        set(at(0, row), {});
        set(at(1, row), lists({demod_signal_sources}));
        set(at(2, row), lists({reference_sources}));
        set(at(3, row), range(1, 10000));
        set(at(4, row), range(0, 5e6, "Hz"));
        set(at(5, row), range(-180, 180, "degree"));
        set(at(6, row), lists({filter_slopes}));
        set(at(7, row), range(1e-6, 3000, "s"));
        set(at(8, row), range(1e-6, 3000, "s"));
    }
}

} // namespace

// "empty" fills position 4, which keeps "Demod5 Theta" at position 5.
const QStringList demod_signal_sources{"Sigin1", "Sigin2", "Refin1", "Demod1 Theta", "empty", "Demod5 Theta"};

mod_list::panel_description channel_list(int sections, int demodulators)
{
    mod_list::panel_description d;
    d.demodulator_count = demodulators;
    set(d.entries[mod_list::mode_entry], lists(modes_of(sections)));
    // The second section's entries stay untouched when sections is 1. Source entries get two
    // lists, side-band choices first and PM references second.
    for (int k = 0; k < sections; ++k) {
        set(d.entries[std::size_t(mod_list::carrier_source_entry + k)], lists({side_band_carriers, pm_references}));
        set(d.entries[std::size_t(mod_list::carrier_order_entry + k)], range(1, 10000));
        set(d.entries[std::size_t(mod_list::carrier_frequency_entry + k)], range(0, 5e6, "Hz"));
        set(d.entries[std::size_t(mod_list::upper_source_entry + k)], lists({side_band_uppers, pm_references}));
        set(d.entries[std::size_t(mod_list::upper_order_entry + k)], range(-10000, 10000));
        set(d.entries[std::size_t(mod_list::lower_order_entry + k)], range(-10000, 10000));
        set(d.entries[std::size_t(mod_list::upper_frequency_entry + k)], range(0, 5e6, "Hz"));
    }
    return d;
}

mod_demod_process::panel_description side_band_page(int sections, int demodulators)
{
    mod_demod_process::panel_description d;
    d.demodulator_count = demodulators;
    set(d.entries[mod_demod_process::mode_entry], lists(modes_of(sections)));
    for (int k = 0; k < sections; ++k) {
        set(d.entries[std::size_t(mod_demod_process::carrier_source_entry + k)],
            lists({side_band_carriers, pm_references}));
        set(d.entries[std::size_t(mod_demod_process::carrier_order_entry + k)], range(1, 10000));
        set(d.entries[std::size_t(mod_demod_process::carrier_frequency_entry + k)], range(0, 5e6, "Hz"));
        set(d.entries[std::size_t(mod_demod_process::upper_source_entry + k)],
            lists({side_band_uppers, pm_references}));
        set(d.entries[std::size_t(mod_demod_process::upper_order_entry + k)], range(-10000, 10000));
        set(d.entries[std::size_t(mod_demod_process::upper_frequency_entry + k)], range(0, 5e6, "Hz"));
        set(d.entries[std::size_t(mod_demod_process::lower_order_entry + k)], range(-10000, 10000));
    }
    // These three are set whatever demodulators is; a smaller number shows only in
    // demodulator_count.
    for (int k = 0; k < 3; ++k)
        set(d.entries[std::size_t(mod_demod_process::demod_frequency_entry + k)], range(0, 5e6, "Hz"));
    return d;
}

demod_list::panel_description demod_rows(int demodulators)
{
    demod_list::panel_description d;
    d.demodulator_count = demodulators;
    // The columns start after head_entries, and the entries before them keep their defaults;
    // pm_rows has no such head and starts at 0.
    demodulator_columns(d.entries, demod_list::head_entries, demodulators);
    return d;
}

mod_pm_demod_process::panel_description pm_rows(int demodulators)
{
    mod_pm_demod_process::panel_description d;
    d.demodulator_count = demodulators;
    demodulator_columns(d.entries, 0, demodulators);
    return d;
}

mod_generation_process::panel_description generation_page(int sections)
{
    using gen = generation_engine;
    mod_generation_process::panel_description d;
    QList<QStringList> carriers;
    QList<QStringList> ports;
    // The mode is a separate entry per section here, while carrier and port are single entries
    // holding one list per section: 2 sections give the ports {"sineout 1"} and {"sineout 2"}.
    for (int k = 0; k < sections; ++k) {
        set(d.entries[std::size_t(gen::mode_entry + k)], lists({modes}));
        carriers << generation_carriers;
        ports << QStringList{QStringLiteral("sineout %1").arg(k + 1)};
    }
    set(d.entries[gen::carrier_source_entry], lists(carriers));
    set(d.entries[gen::port_entry], lists(ports));
    set(d.entries[gen::amplitude_entry], range(0, 2, "V"), 1.0);
    set(d.entries[gen::offset_entry], range(-1, 1, "V"));
    set(d.entries[gen::phase_entry], range(-180, 180));
    set(d.entries[gen::load_entry], {});
    for (int k = 0; k < sections; ++k) {
        set(d.entries[std::size_t(gen::frequency_source_entry + k)], lists({modulating_sources}));
        set(d.entries[std::size_t(gen::frequency_entry + k)], range(0.001, 2.5e6, "Hz"));
        set(d.entries[std::size_t(gen::am_depth_entry + k)], range(0, 1, "%"));
        set(d.entries[std::size_t(gen::fm_deviation_entry + k)], range(0, 2.5e6, "Hz"));
        set(d.entries[std::size_t(gen::pm_deviation_entry + k)], range(0, 180, "degree"));
    }
    return d;
}

generation_list::panel_description generation_rows(int sections)
{
    generation_list::panel_description d;
    set(d.entries[generation_list::state_entry], {});
    const mod_generation_process::panel_description page = generation_page(sections);
    // Shifts the page by one: its entry 0 lands in 1, and index 0 is not written by this loop. The
    // row array therefore needs at least one entry more than the page.
    for (std::size_t i = 0; i < page.entries.size(); ++i)
        d.entries[i + 1] = page.entries[i];
    return d;
}

mod_demod_result::panel_description results()
{
    mod_demod_result::panel_description d;
    for (component_entry &entry : d.entries)
        set(entry, lists({modes}));
    return d;
}

void type_and_return(QLineEdit *edit, const QString &text)
{
    // The first key typed replaces the selected text, so the old value does not mix with the new
    // one.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void check_typed_entries(QWidget &panel, QSignalSpy &commands, const typed_entry *first, const typed_entry *last)
{
    for (const typed_entry *e = first; e != last; ++e) {
        // Emptied for each row, so a command sent by one row cannot satisfy the next.
        commands.clear();
        // Each row must name a QLineEdit that exists under panel, since the pointer is used at
        // once.
        auto *edit = panel.findChild<QLineEdit *>(QString::fromLatin1(e->edit));
        type_and_return(edit, QString::fromUtf8(e->typed));
        // QLineEdit already emits editingFinished on an accepted Return, so this is a second one;
        // the expected count of 1 below fails if the panel sends the same value twice.
        emit edit->editingFinished(); // leaving the edit after Return
        // A null sent means no command is expected. A wrong count leaves the function here, so
        // last() never runs on an empty spy and the later rows are skipped.
        ASSERT_EQ(commands.count(), e->sent ? 1 : 0) << e->edit << " " << e->typed;
        if (e->sent) {
            EXPECT_EQ(commands.last()[0].toString(), e->sent) << e->edit << " " << e->typed;
        }
        // Checked for rows that send nothing as well, where shown is the text the edit must end up
        // with.
        EXPECT_EQ(edit->text(), QString::fromUtf8(e->shown)) << e->edit << " " << e->typed;
    }
}

} // namespace modulation_fixture
