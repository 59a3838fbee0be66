/*
 * Builds the sweeper's set commands, reads values out of measured points and moves the sweep
 * set-up between the state store and the settings database. A swept parameter is an index p: 0 and
 * 1 are oscillator frequencies, 2 and 3 sine-output levels, and p also picks the row in the page
 * table. The range, command and page methods work from a private copy of the instrument
 * description, so update_description has to run before them and again when the description
 * changes. Sweep settings are not cached here: saving reads them from the store and loading writes
 * them back to it.
 */
#include "tools/sweeper/sweep_ui_manager.h"

#include "link/file_save_load_manager.h"
#include "link/measurement_file_writer.h"
#include "model/command_builders.h"
#include "model/instrument_model_table.h"
#include "model/page_value_rule.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"

#include <QMap>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int freq_code = 11;
constexpr int sine_level_code = 31;
const QString page_app = QStringLiteral("sweep");
const QString step_type_key = QStringLiteral("sweep_type");

struct page_key {
    const char *name;
    sys_sweeper_config_type code;
};
// Page key names paired with their store codes. The load rules, page_save and page_load walk this
// same table, so a row added here takes part in all three; it gets no limits unless page_rules
// names its code.
constexpr page_key real_keys[] = {
    {"sweep_start", cfg_sweep_start},         {"sweep_stop", cfg_sweep_stop},
    {"sweep_step", cfg_sweep_step},           {"sweep_step_percent", cfg_sweep_step_percent},
    {"sweep_step_time", cfg_sweep_step_time},
};

// The row index is the swept parameter p, so reordering the rows would attach saved pages to other
// parameters.
struct page_place {
    const char *function;
    const char *channel;
};
// In load order: the step type of the last page read wins.
constexpr page_place pages[sweep_ui_manager::swept_parameters] = {
    {"frequency", "0"}, {"frequency", "1"}, {"sine", "0"}, {"sine", "1"}};

// Takes the first run of digits: "R Demod2" gives 2. Text without digits gives 0, as does a number
// too large for int, so callers can treat 0 as "no number".
int first_number(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(text);
    return match.hasMatch() ? match.captured().toInt() : 0;
}

constexpr double fifty_ohm_factor = 0.5;
constexpr int32_t fifty_ohm = 0;

QString indexed_command(int code, bool indexed, double value, quint16 channel)
{
    // An unindexed command has no way to name a channel, so it can serve channel 0 alone; channel
    // 1 gets an empty text instead of a command that would act on the wrong output.
    if (channel > 1 || (channel > 0 && !indexed))
        return QString();
    // An empty text is passed on without the ";", because callers test isEmpty() to learn that no
    // command exists.
    const QString text = make_parameter_command(code, indexed ? 1 : 0, {command_real_text(value)}, channel);
    return text.isEmpty() ? text : text + QLatin1Char(';');
}

QMap<QString, page_value_rule> page_rules(const std::pair<double, double> &range)
{
    const double inf = std::numeric_limits<double>::infinity();
    QMap<QString, page_value_rule> rules;
    rules.insert(step_type_key, page_value_rule::integer(0, 1));
    for (const page_key &key : real_keys) {
        // Start and stop are values of the swept parameter itself, so they take its range; steps
        // and times do not and stay unbounded.
        const bool ranged = key.code == cfg_sweep_start || key.code == cfg_sweep_stop;
        rules.insert(QString::fromLatin1(key.name),
                     ranged ? page_value_rule::real(range.first, range.second) : page_value_rule::real(-inf, inf));
    }
    return rules;
}

} // namespace

bool sweep_ui_manager::update_description()
{
    description_copy = instrument_description_copy(instrument_description_instance());
    return !description_copy.model.isEmpty();
}

bool sweep_ui_manager::offers_sweep_source(int p) const
{
    const QStringList &sources = description_copy.sweeper.sweep_source;
    const auto &lock_in = description_copy.lock_in;
    const int channels = p < 2 ? lock_in.oscillators.size() : lock_in.sine_outputs.size();
    // The tests run left to right: p is checked against the list before it is used as an index,
    // and the trial command with value 0.0 comes last. p % 2 is the channel, so p = 3 needs at
    // least two sine outputs.
    return p >= 0 && p < sources.size() && sources.at(p) != QLatin1String("empty") && p % 2 < channels &&
           !make_set_command(p, 0.0).isEmpty();
}

std::pair<double, double> sweep_ui_manager::swept_range(int p) const
{
    const double inf = std::numeric_limits<double>::infinity();
    const auto &lock_in = description_copy.lock_in;
    // The first oscillator's limits stand for both channels, and likewise the first sine output's
    // below.
    if (p < 2)
        return lock_in.oscillators.isEmpty() ? std::make_pair(-inf, inf)
                                             : std::make_pair(lock_in.oscillators.first().manual_freq.min,
                                                              lock_in.oscillators.first().manual_freq.max);
    return lock_in.sine_outputs.isEmpty() ? std::make_pair(-inf, inf)
                                          : std::make_pair(lock_in.sine_outputs.first().voltage.min,
                                                           lock_in.sine_outputs.first().voltage.max);
}

double sweep_ui_manager::shown_factor(int p) const
{
    if (p < 2)
        return 1.0;
    // Starts at a value other than the 50 ohm code, so the factor is 1.0 unless the store reports
    // that load. For p = 3 the channel read is 3 - 2 = 1.
    int32_t load = 1;
    store.get_lock_in_parameter(&load, cfg_lock_in_sine_impedance, 0, p - 2);
    return load == fifty_ohm ? fifty_ohm_factor : 1.0;
}

QString sweep_ui_manager::make_frequency_command(double value, quint16 channel) const
{
    return indexed_command(freq_code, true, value, channel);
}

QString sweep_ui_manager::make_level_command(double value, quint16 channel) const
{
    return indexed_command(sine_level_code, instrument_model_of(description_copy.model).outputs_indexed, value,
                           channel);
}

QString sweep_ui_manager::make_set_command(int p, double value) const
{
    if (p < 2)
        return make_frequency_command(value, quint16(p));
    return make_level_command(value, p == 2 ? 0 : 1);
}

double sweep_ui_manager::point_value(const QString &text, const sweep_measure_info_t &point)
{
    // Display texts count from 1 and the arrays from 0: "R Demod2" reads r[1]. Without a number k
    // is -1, and "Osc3" gives k = 2, past the two oscillators; pick turns both into 0.0.
    const int k = first_number(text) - 1;
    const auto pick = [k](const double *field, int size) { return k >= 0 && k < size ? field[k] : 0.0; };
    const struct {
        const char *name;
        const double *field;
        int size;
    } classes[] = {
        {"R Demod", point.r, 8},          {"X Demod", point.x, 8},          {"Y Demod", point.y, 8},
        {"Theta Demod", point.theta, 8},  {"X Noise", point.x_noise, 8},    {"Y Noise", point.y_noise, 8},
        {"Osc", point.osc_freq, 2},
    };
    for (const auto &c : classes) {
        if (text.contains(QLatin1String(c.name)))
            return pick(c.field, c.size);
    }
    return 0.0;
}

QString sweep_ui_manager::swept_unit(int p)
{
    return p < 2 ? QStringLiteral("Hz") : QStringLiteral("V");
}

// 5 Hz/V, 6 Hz/A, 7 Hz/deg, 8 Hz/Hz; 11 V/V, 12 V/deg, 13 V/Hz, 14 V/A.
int sweep_ui_manager::chart_type(int p, const QString &text, const std::array<int, 2> &input_sources) const
{
    const bool level = p >= 2;
    if (text.contains(QLatin1String("Theta")))
        return level ? 12 : 7;
    if (text.contains(QLatin1String("Osc")))
        return level ? 13 : 8;
    const int n = first_number(text);
    if (n == 0)
        return 11;
    // With two input channels, demodulators 1 to 4 belong to the first input and the rest to the
    // second: "R Demod5" looks at input_sources[1]. A one-channel instrument uses the first input
    // throughout.
    const int input = description_copy.instrument_channels == 1 || n <= 4 ? 0 : 1;
    const bool amperes = input_sources[std::size_t(input)] > 1;
    if (level)
        return amperes ? 14 : 11;
    return amperes ? 6 : 5;
}

void sweep_ui_manager::write_store_defaults()
{
    device_state_store store;
    for (int p = 0; p < swept_parameters; ++p) {
        const bool frequency = p < 2;
        // Each row is a store code and its default; the code is held as a double to share the
        // array and cast back when written. The step type is not among them.
        const double values[][2] = {{double(cfg_sweep_start), frequency ? 100.0 : 0.1},
                                    {double(cfg_sweep_stop), frequency ? 10000.0 : 0.5},
                                    {double(cfg_sweep_step), frequency ? 100.0 : 0.1},
                                    {double(cfg_sweep_step_percent), 10.0},
                                    {double(cfg_sweep_step_time), 0.1}};
        for (const auto &entry : values)
            store.set_sweeper_parameter(&entry[1], int(entry[0]), p);
    }
}

bool sweep_ui_manager::page_save(const QString &user) const
{
    const QString family = normalize_model(description_copy.model);
    int32_t step_type = 0;
    // The step type is one setting for the whole sweeper, kept under parameter 0, and is copied
    // into each of the four pages.
    store.get_sweeper_parameter(&step_type, cfg_sweep_step_type, 0);
    bool saved = true;
    for (int p = 0; p < swept_parameters; ++p) {
        QMap<QString, QVariant> page{{step_type_key, QString::number(step_type)}};
        bool finite = true;
        for (const page_key &key : real_keys) {
            double v = 0.0;
            store.get_sweeper_parameter(&v, key.code, p);
            finite = finite && std::isfinite(v);
            page.insert(QString::fromLatin1(key.name), command_real_text(v));
        }
        // A page holding an infinite or NaN value is not written and makes the result false. The
        // save stands before "saved" in the condition so that one failed page does not
        // short-circuit the saving of the later ones.
        saved = finite && sqlite_instance()->config_page_save(family, QString::fromLatin1(pages[p].channel), page_app,
                                                              QString::fromLatin1(pages[p].function), user, page) &&
                saved;
    }
    return saved;
}

bool sweep_ui_manager::page_load(const QString &user)
{
    const QString family = normalize_model(description_copy.model);
    bool found = false;
    for (int p = 0; p < swept_parameters; ++p) {
        const QMap<QString, page_value_rule> rules = page_rules(swept_range(p));
        const QString function = QString::fromLatin1(pages[p].function);
        const QString channel = QString::fromLatin1(pages[p].channel);
        const QMap<QString, QString> page = page_value_rule::checked_page(
            sqlite_instance()->page_load(family, channel, page_app, function, user), rules,
            QStringLiteral("%1/%2/%3/%4").arg(page_app, function, channel, user));
        // Counts what is left after checking, so one page with a usable value is enough for true.
        found = found || !page.isEmpty();
        if (page.contains(step_type_key)) {
            const int32_t step_type = page.value(step_type_key).toInt();
            store.set_sweeper_parameter(&step_type, cfg_sweep_step_type, 0);
        }
        for (const page_key &key : real_keys) {
            const QString name = QString::fromLatin1(key.name);
            // A key absent from the checked page leaves the store's present value in place, so a
            // partial page changes just the settings it carries.
            if (!page.contains(name))
                continue;
            const double v = page.value(name).toDouble();
            store.set_sweeper_parameter(&v, key.code, p);
        }
    }
    return found;
}

QString sweep_ui_manager::run_file_columns() const
{
    return measurement_file_writer::sweep_column_line(file_save_load_manager::sweep_demodulator_count(description_copy));
}
