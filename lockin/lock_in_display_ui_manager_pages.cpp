// The lock-in window's settings pages: app "lock_in", one page per function
// and channel. A page is saved from the parameter store (what the instrument
// reported) and loaded through the apply function of the panel that owns it,
// which sends its commands; the panels follow by read-back.

#include "lockin/lock_in_display_ui_manager.h"

#include "panels/demodulator_list.h"
#include "panels/equation_process.h"
#include "panels/multi_freq_list.h"
#include "panels/osci_list.h"
#include "panels/ref_in_list.h"
#include "panels/sample_rate_list.h"
#include "panels/signal_in_list.h"
#include "panels/sine_out_list.h"

#include "model/app_log.h"
#include "model/command_builders.h"
#include "model/parameter_layouts.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"

#include <QVariant>

#include <algorithm>

namespace {

using page_map = QMap<QString, QVariant>;

// This name and the function names below are part of the key a page is stored under. Saving and
// loading share them; changing one leaves the pages already saved out of reach.
const QString page_app = QStringLiteral("lock_in");
const QString signal_in_function = QStringLiteral("signal_in");
const QString ref_in_function = QStringLiteral("ref_in");
const QString osci_function = QStringLiteral("osci");
const QString trigger_function = QStringLiteral("trigger");
const QString sine_out_function = QStringLiteral("sine_out");
// Two-page models keep demodulators 5 to 8 under a second function.
const QStringList two_page_models = {QStringLiteral("ZI2012"), QStringLiteral("QZ2022")};
// Counted from zero. For a two-page model demodulator 3 is still kept under demodulator_1 and
// demodulator 4 is the first under demodulator_2.
constexpr int first_second_page_demodulator = 4;
// Reference sources 3 to 6 stand for combinations 0 to 3, so subtracting this constant gives the
// combination's store index.
constexpr int first_combination_source = 3;
constexpr int last_combination_source = 6;

// A page key, the store code behind it and whether it holds a real quantity.
struct page_field {
    // Text saved with the setting; a renamed key no longer matches pages saved before.
    const char *key;
    int code;
    // Decides whether the store is handed a double or a qint32 to fill, so it has to agree with
    // the type the code is stored as.
    bool real;
};

// Signal inputs and sine outputs by block, the others by index.
constexpr page_field signal_in_keys[] = {
    {"input_zground", cfg_lock_in_input_zground, false},     {"input_source", cfg_lock_in_input_source, false},
    {"input_range", cfg_lock_in_input_range, false},         {"input_impedance", cfg_lock_in_input_impedance, false},
    {"input_coupling", cfg_lock_in_input_coupling, false},
};
// Read with the reference input as index and block 0.
constexpr page_field ref_in_keys[] = {
    {"slope", cfg_lock_in_ref_slope, false},
    {"impedance", cfg_lock_in_ref_impedance, false},
};
// The loop bandwidth is not in this table because it is held once, at index 0, and not per
// oscillator; the save adds it by hand.
constexpr page_field osci_keys[] = {
    {"ref_amode", cfg_lock_in_ref_mode, false},
    {"ref_asource", cfg_lock_in_ref_source, false},
    {"ref_int_freq", cfg_lock_in_ref_int_freq, true},
};
// Saves the manual frequency, not the frequency in use that the panels display: the latter is a
// result and not a setting.
constexpr page_field demodulator_keys[] = {
    {"demod_freq", cfg_lock_in_demod_manual_freq, true},   {"demod_signal_source", cfg_lock_in_demod_signal_source, false},
    {"demod_ref_source", cfg_lock_in_demod_ref_source, false}, {"demod_harm", cfg_lock_in_demod_harmonic, false},
    {"demod_phase", cfg_lock_in_demod_phase, true},         {"demod_slope", cfg_lock_in_demod_slope, false},
    {"demod_tc", cfg_lock_in_demod_tc, true},               {"demod_sync", cfg_lock_in_demod_sync, false},
};
// By the index of the combination the demodulator's reference source selects.
constexpr page_field combination_keys[] = {
    {"demod_equa_f1_source", cfg_lock_in_freq_comb_f1_source, false},
    {"demod_equa_f2_source", cfg_lock_in_freq_comb_f2_source, false},
    {"demod_equa_f1_order", cfg_lock_in_freq_comb_f1_order, true},
    {"demod_equa_f2_order", cfg_lock_in_freq_comb_f2_order, true},
    {"demod_equa_f2_frequency", cfg_lock_in_freq_comb_f2_frequency, true},
};
// Read at index 0 and block 0. The rate is missing here because it has to be worked out from the
// stored divider.
constexpr page_field trigger_keys[] = {
    {"trigger_source", cfg_lock_in_trigger_source, false},
    {"trigger_mode", cfg_lock_in_trigger_mode, false},
    {"trigger_record", cfg_lock_in_record_switch, false},
};
// Read with index 0 and the output as block, the reverse of the reference inputs.
constexpr page_field sine_out_keys[] = {
    {"sine_add_mode", cfg_lock_in_sine_add_mode, false}, {"sine_switch", cfg_lock_in_sine_switch, false},
    {"sine_source", cfg_lock_in_sine_source, false},     {"sine_voltage", cfg_lock_in_sine_voltage, true},
    {"sine_offset", cfg_lock_in_sine_offset, true},      {"sine_phase", cfg_lock_in_sine_phase, true},
    {"ttl_mode", cfg_lock_in_ttl_mode, false},           {"ttl_phase", cfg_lock_in_ttl_phase, true},
    {"sine_impedance", cfg_lock_in_sine_impedance, false},
};

// Integers in decimal, reals at full precision; a NaN or an infinity is
// never saved.
void insert_real(page_map &page, const QString &key, double value)
{
    // An empty text leaves the key out of the page altogether, so no unusable number is stored
    // under it.
    const QString text = command_real_text(value);
    if (!text.isEmpty())
        page.insert(key, text);
}

// The table's size is deduced, so a new row needs no count to be changed. Callers set either index
// or block and leave the other 0, depending on how the function is stored.
template <std::size_t n>
void insert_fields(page_map &page, const device_state_store &store, const page_field (&fields)[n], int index,
                   int block)
{
    for (const page_field &f : fields) {
        const QString key = QLatin1String(f.key);
        if (f.real) {
            double value = 0;
            store.get_lock_in_parameter(&value, f.code, index, block);
            insert_real(page, key, value);
        } else {
            qint32 value = 0;
            store.get_lock_in_parameter(&value, f.code, index, block);
            page.insert(key, QString::number(value));
        }
    }
}

// A page without the key, or with text that is no integer, fails the conversion and counts as
// selecting none. "3" and "6" select a combination, "2" and "7" do not.
bool selects_combination(const QMap<QString, QString> &demodulator_page)
{
    bool whole = false;
    const int source = demodulator_page.value(QStringLiteral("demod_ref_source")).toInt(&whole);
    return whole && source >= first_combination_source && source <= last_combination_source;
}

// Saving and loading both pass the model as described, not the normalized family, so they arrive
// at the same function name.
QString demodulator_function(const QString &model, int demodulator)
{
    const bool second = two_page_models.contains(model) && demodulator >= first_second_page_demodulator;
    return second ? QStringLiteral("demodulator_2") : QStringLiteral("demodulator_1");
}

} // namespace

// Sets the point from which a report of the instrument counts. Until one arrives after it,
// save_settings_pages refuses to save.
void lock_in_display_ui_manager::note_rebuild()
{
    mark.note_rebuild(store);
}

// Returns true only if each page was stored. An unknown family or missing reports end it before
// anything is written.
bool lock_in_display_ui_manager::save_settings_pages(const QString &user)
{
    const QString family = normalize_model(description.model);
    if (family.isEmpty())
        return false;
    // Guards the user's saved pages: a save straight after a rebuild would overwrite them with
    // store values the instrument has not yet confirmed.
    if (!mark.reported_since(store)) {
        log_info(QStringLiteral("lock-in settings pages of user \"%1\" not saved: the instrument has not reported "
                                "its settings yet")
                     .arg(user));
        return false;
    }
    bool saved = true;
    const auto save = [&](int channel, const QString &function, const page_map &page) {
        // The save stands left of && on purpose: with saved first, one failure would short-circuit
        // the expression and skip the remaining pages.
        saved = sqlite_instance()->config_page_save(family, QString::number(channel), page_app, function, user, page) &&
                saved;
    };
    for (int n = 0; n < signal_input_blocks(signal_in_rows.size()); ++n) {
        page_map page;
        insert_fields(page, store, signal_in_keys, 0, n);
        save(n, signal_in_function, page);
    }
    for (int n = 0; n < ref_in_rows.size(); ++n) {
        page_map page;
        insert_fields(page, store, ref_in_keys, n, 0);
        save(n, ref_in_function, page);
    }
    for (int n = 0; n < osci_rows.size(); ++n) {
        page_map page;
        // The one shared bandwidth is repeated in each oscillator's page, so a page is complete
        // when loaded alone.
        page.insert(QStringLiteral("ref_bandwidth"), QString::number(lock_in_int(cfg_lock_in_loop_bandwidth_mode, 0)));
        insert_fields(page, store, osci_keys, n, 0);
        save(n, osci_function, page);
    }
    // Bounded by the instrument's demodulators and by the store's layout, since n is used as a
    // store index.
    for (int n = 0; n < std::min(demodulator_count(), parameter_layouts::demodulators); ++n) {
        page_map page;
        insert_fields(page, store, demodulator_keys, n, 0);
        // The page holds the combination its reference source selects, if any.
        const qint32 r = lock_in_int(cfg_lock_in_demod_ref_source, n);
        // With source 4 the page gets the keys of combination 1; with source 0 it gets no
        // combination keys. The test also keeps the index from going negative.
        if (r >= first_combination_source && r <= last_combination_source)
            insert_fields(page, store, combination_keys, r - first_combination_source, 0);
        save(n, demodulator_function(description.model, n), page);
    }
    for (int n = 0; n < sample_rate_rows.size(); ++n) {
        page_map page;
        insert_fields(page, store, trigger_keys, 0, 0);
        double rate_hz = 0;
        // Without a usable divider the page has no trigger_rate key.
        if (trigger_rate(&rate_hz))
            insert_real(page, QStringLiteral("trigger_rate"), rate_hz);
        save(n, trigger_function, page);
    }
    for (int n = 0; n < sine_output_blocks(sine_out_rows.size()); ++n) {
        page_map page;
        insert_fields(page, store, sine_out_keys, 0, n);
        save(n, sine_out_function, page);
    }
    return saved;
}

// Reads each page under the key it was saved with and hands it to its panel. The loaded values are
// not written to the store here; they come back into it through the instrument's reports.
void lock_in_display_ui_manager::load_settings_pages(const QString &user)
{
    // The loaded demodulator settings are no modulation's: both locks go.
    const qint32 released = 0;
    // Changes the store alone. modulation_enable reads the same parameter, so the refresh offers 0
    // as the lock afterwards.
    for (int j = 0; j < device_state_store::modem_channel_count; ++j)
        store.set_modem_parameter(&released, cfg_modem_mod_enable, j);
    const QString family = normalize_model(description.model);
    if (family.isEmpty())
        return;
    const auto page = [&](int channel, const QString &function) {
        return sqlite_instance()->page_load(family, QString::number(channel), page_app, function, user);
    };
    // The list entries are tested one by one, as a panel may have been destroyed while its place
    // in the list remains.
    for (int n = 0; n < signal_in_rows.size(); ++n) {
        if (signal_in_rows[n])
            signal_in_rows[n]->apply_page_settings(page(n, signal_in_function), n);
    }
    for (int n = 0; n < ref_in_rows.size(); ++n) {
        if (ref_in_rows[n])
            ref_in_rows[n]->apply_page_settings(page(n, ref_in_function), n);
    }
    for (int n = 0; n < osci_rows.size(); ++n) {
        if (osci_rows[n])
            osci_rows[n]->apply_page_settings(page(n, osci_function), n);
    }
    // The manual-frequency rows are a condition of the whole loop; demodulator rows and equation
    // page are tested separately inside.
    for (int n = 0; n < std::min(demodulator_count(), parameter_layouts::demodulators) && multi_freq_rows; ++n) {
        // Read once and shared by up to three panels, each of which applies its own part of the
        // page.
        const QMap<QString, QString> demodulator = page(n, demodulator_function(description.model, n));
        multi_freq_rows->apply_page_settings(demodulator, n);
        if (demodulator_rows)
            demodulator_rows->apply_page_settings(demodulator, n);
        // The combination keys are the selected combination's: a page whose
        // reference selects none sends none and has none to check.
        if (channel_equation_page && selects_combination(demodulator))
            channel_equation_page->apply_page_settings(demodulator, n);
    }
    // The channel in the key is the list position, the same number the save used.
    for (int n = 0; n < sample_rate_rows.size(); ++n) {
        if (sample_rate_rows[n])
            sample_rate_rows[n]->apply_page_settings(page(n, trigger_function), n);
    }
    for (int n = 0; n < sine_out_rows.size(); ++n) {
        if (sine_out_rows[n])
            sine_out_rows[n]->apply_page_settings(page(n, sine_out_function), n);
    }
}
