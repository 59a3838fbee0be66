// Value-with-unit displays and parsers of lock_in_component_tools.

#include "toolkit/lock_in_component_tools.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Displays round to three decimals: a scaled value that would read
// "1000.000" moves to the next unit instead.
bool rounds_to_thousand(double scaled)
{
    // Adds half of the last displayed digit, so the test agrees with rounding to three decimals:
    // 999.9996 would print as "1000.000" and gives true, 999.9994 prints as "999.999" and gives
    // false. If the display width changes, the 0.0005 has to change with it.
    return scaled + 0.0005 >= 1000;
}

QString fixed(double value, int decimals)
{
    // Format 'f' never switches to exponent notation, so large and small values keep the same
    // shape and the decimals count digits after the point.
    return QString::number(value, 'f', decimals);
}

// Micro, milli and base unit with promotion; no larger prefix than the base.
// Zero reads in the base unit: a prefix says nothing about a zero.
QString three_step_text(double x, const char *base_unit)
{
    const QString unit = QString::fromLatin1(base_unit);
    QString sign;
    // The limits below are for magnitudes. Without taking the sign off first, -5 would fall under
    // 0.001 and be shown in micro.
    if (x < 0) {
        sign = QStringLiteral("-");
        x = -x;
    }
    double v = x;
    QString prefix;
    if (x == 0) {
        // Assigning a plain 0 also drops the sign of a negative zero, which passes x < 0
        // unnoticed.
        v = 0;
    } else if (x < 0.001) {
        v = x / 1e-6;
        prefix = QStringLiteral("u");
        // 0.0009999996 scales to 999.9996 u, so it is divided again by 0.001 and reads "1.000m".
        // The value is rescaled from x, not from v, to avoid stacking two divisions.
        if (rounds_to_thousand(v)) {
            v = x / 0.001;
            prefix = QStringLiteral("m");
        }
    } else if (x < 1) {
        v = x / 0.001;
        prefix = QStringLiteral("m");
        if (rounds_to_thousand(v)) {
            v = x;
            prefix.clear();
        }
    }
    return sign + fixed(v, 3) + prefix + unit;
}

// Number and unit stay apart so that a caller can join them with its own separator or put them
// into two widgets.
struct frequency_parts {
    QString number;
    QString unit;
};

frequency_parts frequency_ladder(double x)
{
    // The steps run from small to large because promotion below simply moves to the next index;
    // the step numbers chosen by the comparisons depend on this order.
    static const std::array<std::pair<double, const char *>, 4> steps{
        {{0.001, "mHz"}, {1, "Hz"}, {1000, "kHz"}, {1e6, "MHz"}}};
    std::size_t step = 3;
    if (x == 0)
        step = 1;
    else if (x < 1)
        step = 0;
    else if (x < 1000)
        step = 1;
    else if (x < 1e6)
        step = 2;
    double v = x / steps[step].first;
    // A value that rounds up is by then one of the next unit to three decimals, so 1.0 is set
    // directly: 999.9996 Hz becomes "1.000" and "kHz". MHz has no successor, so 2.5e9 stays
    // "2500.000" MHz.
    if (rounds_to_thousand(v) && step + 1 < steps.size()) {
        ++step;
        v = 1.0;
    }
    return {fixed(v, 3), QString::fromLatin1(steps[step].second)};
}

QString frequency_text(double hertz, const QString &separator)
{
    // The ladder compares signed values and would treat any negative as smaller than 1, so a
    // negative frequency is answered with the text "NaN" before it gets there.
    if (hertz < 0)
        return QStringLiteral("NaN");
    const frequency_parts parts = frequency_ladder(hertz);
    return parts.number + separator + parts.unit;
}

QString si_value_text(double x, const QString &unit)
{
    // Ascending order is required by the search loop and by promotion. Index 6 must remain the
    // entry without prefix, since no_prefix refers to it by position; adding a smaller prefix
    // shifts it.
    static const std::array<std::pair<double, const char *>, 9> prefixes{{{1e-18, "a"},
                                                                          {1e-15, "f"},
                                                                          {1e-12, "p"},
                                                                          {1e-9, "n"},
                                                                          {1e-6, "u"},
                                                                          {1e-3, "m"},
                                                                          {1, ""},
                                                                          {1e3, "k"},
                                                                          {1e6, "M"}}};
    QString sign;
    if (x < 0) {
        sign = QStringLiteral("-");
        x = -x;
    }
    // The first prefix whose next step is above x; "M" takes everything from
    // 1e6, and zero reads without prefix.
    constexpr std::size_t no_prefix = 6;
    std::size_t step = 0;
    // For 0.05 the loop climbs to 1e-3 and stops because 1 is above x, giving "50.000 m". A value
    // under 1e-18 never leaves the first entry and shows as a fraction of "a".
    while (step + 1 < prefixes.size() && x >= prefixes[step + 1].first)
        ++step;
    // The loop leaves zero at the smallest prefix, so the step is overridden after it.
    if (x == 0)
        step = no_prefix;
    double v = x / prefixes[step].first;
    // 999.9996 moves on to "1.000 k". The size check keeps the index inside the table when "M" is
    // already reached.
    if (rounds_to_thousand(v) && step + 1 < prefixes.size()) {
        ++step;
        v = 1.0;
    }
    return sign + fixed(v, 3) + QStringLiteral(" ") + QString::fromLatin1(prefixes[step].second) + unit;
}

// Four plain steps below 0.001, 1 and 1000 with no sign handling and no
// promotion; zero reads in the base unit, the third.
QString plain_time_text(double x, const char *const units[4])
{
    // The units array is ordered micro, milli, base, kilo, and the indices here rely on that. As
    // there is no promotion, 0.9999996 prints as "1000.000" with the milli unit.
    if (x == 0)
        return fixed(x, 3) + QString::fromLatin1(units[2]);
    if (x < 0.001)
        return fixed(x / 1e-6, 3) + QString::fromLatin1(units[0]);
    if (x < 1)
        return fixed(x / 0.001, 3) + QString::fromLatin1(units[1]);
    if (x < 1000)
        return fixed(x, 3) + QString::fromLatin1(units[2]);
    return fixed(x / 1000, 3) + QString::fromLatin1(units[3]);
}

QString signed_two_decimals(double x, const QString &suffix)
{
    // A negative number brings its own minus from the formatting, so a sign is added just for the
    // rest, zero included: 45 gives "+45.00" and 0 gives "+0.00".
    return (x < 0 ? QString() : QStringLiteral("+")) + fixed(x, 2) + suffix;
}

// One row of a read-out table: the smallest magnitude that uses it, what to divide by, and the
// text after the number. Tables list the largest bound first, and the suffix carries the blank
// before the prefix.
struct ladder_step {
    double bound;
    double divisor;
    const char *suffix;
};

// The first step whose bound x reaches; the last step takes everything
// smaller but zero, which reads in the base unit (the step of divisor 1).
template <std::size_t n>
QString read_out_text(double x, const std::array<ladder_step, n> &ladder, const QString &unit)
{
    QString sign;
    if (x < 0) {
        sign = QStringLiteral("-");
        x = -x;
    }
    std::size_t step = 0;
    // For 0.02 in a table of 1000, 1, 0.001 the loop passes the first two rows and stops at 0.001,
    // giving "20.000 m". Zero stops at the row with divisor 1. Writing !(x >= bound) instead of x
    // < bound sends a NaN on to the last row. The last row's bound is never compared.
    while (step + 1 < n && !(x >= ladder[step].bound) && !(x == 0 && ladder[step].divisor == 1))
        ++step;
    return sign + fixed(x / ladder[step].divisor, 3) + QString::fromLatin1(ladder[step].suffix) + unit;
}

// --- Parsing ---

constexpr char number_pattern[] = R"(([-+]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?))";

// The number is kept as text so that the integer path can work on its digits without passing
// through a double.
struct typed_number {
    QString number; // as typed, sign and exponent included
    QString rest;   // the text after the number and its blanks
};

// one_word refuses text with blanks inside the rest, so "5 m V" has no match; any_text accepts
// whatever follows the number.
enum class rest_kind { one_word, any_text };

std::optional<typed_number> split_number(const QString &text, rest_kind rest)
{
    // The number pattern holds the single capture group 1 and uses non-capturing groups inside,
    // which makes the rest group 2. A capturing group added to it would shift that index. Both
    // expressions are static so that they are built once.
    static const QRegularExpression one_word(QStringLiteral("^%1\\s*(\\S*)$").arg(QLatin1String(number_pattern)));
    static const QRegularExpression any_text(QStringLiteral("^%1\\s*(.*)$").arg(QLatin1String(number_pattern)));
    const QRegularExpression &pattern = rest == rest_kind::one_word ? one_word : any_text;
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return typed_number{match.captured(1), match.captured(2)};
}

// Powers of ten of the SI prefixes accepted before a unit.
std::optional<int> prefix_exponent(QChar letter)
{
    // Case decides: 'm' is milli and 'M' is mega. Letters not listed have no exponent, and callers
    // choose whether that means an error or no prefix.
    switch (letter.unicode()) {
    case 'a': return -18;
    case 'f': return -15;
    case 'p': return -12;
    case 'n': return -9;
    case 'u':
    case 0x03BC: // Greek mu, as the forms' static sensitivity items write it
    case 0x00B5: // micro sign
        return -6;
    case 'm': return -3;
    case 'k': return 3;
    case 'M': return 6;
    case 'G': return 9;
    case 'T': return 12;
    default: return std::nullopt;
    }
}

bool is_base_unit(const QString &unit)
{
    static const QStringList units{QStringLiteral("Hz"),   QStringLiteral("V"), QStringLiteral("Vrms"),
                                   QStringLiteral("A"),    QStringLiteral("s"), QStringLiteral("sPS"),
                                   QStringLiteral("°"), QStringLiteral("%")};
    return units.contains(unit);
}

// Power of ten that a unit text stands for; matched whole and case-sensitively.
struct unit_parts {
    int exponent;
    QString base; // empty for a bare prefix or no unit
};

std::optional<unit_parts> split_unit(const QString &unit)
{
    // Handles the empty text before front() is called below, which needs at least one character.
    // Units such as "Hz" must also be accepted here, because their first letter is no prefix.
    if (unit.isEmpty() || is_base_unit(unit))
        return unit_parts{0, unit};
    // A capital K counts as kilo when it stands alone. "KHz" still has no reading, since the
    // prefix table lists the lower-case letter.
    if (unit == QLatin1String("K"))
        return unit_parts{3, QString()};
    const std::optional<int> prefix = prefix_exponent(unit.front());
    if (!prefix)
        return std::nullopt;
    const QString base = unit.mid(1);
    // "mVrms" splits into -3 and "Vrms", and a lone "k" into 3 and an empty base. Degrees and
    // percent take no prefix, so "m°" is refused.
    if (base.isEmpty() || (is_base_unit(base) && base != QStringLiteral("°") && base != QLatin1String("%")))
        return unit_parts{*prefix, base};
    return std::nullopt;
}

std::optional<int> unit_exponent(const QString &unit)
{
    const std::optional<unit_parts> parts = split_unit(unit);
    return parts ? std::optional<int>(parts->exponent) : std::nullopt;
}

// The units a field shows, by the unit its description gives: phases show
// "°", sample rates "sPS" (typed also as "s", samples), amplitudes may show
// "Vrms".
bool unit_belongs(const QString &typed, const QString &field_unit)
{
    // typed is the base left after split_unit took the prefix off. A bare number or a bare prefix
    // such as "5 k" therefore fits any field.
    if (typed.isEmpty())
        return true;
    if (field_unit == QLatin1String("degree"))
        return typed == QStringLiteral("°");
    if (field_unit == QLatin1String("Sa/s"))
        return typed == QLatin1String("sPS") || typed == QLatin1String("s");
    if (field_unit == QLatin1String("V"))
        return typed == QLatin1String("V") || typed == QLatin1String("Vrms");
    // Remaining units must match exactly. A field without a unit compares against an empty text,
    // so "5 V" is refused there.
    return typed == field_unit;
}

double scale_by_power_of_ten(double value, int exponent)
{
    // Dividing by an exact power of ten rounds better than multiplying by its inexact inverse.
    const double factor = std::pow(10.0, std::abs(exponent));
    return exponent < 0 ? value / factor : value * factor;
}

// Exact integer value of a decimal number text times 10^exponent, or nothing
// when it is not whole or does not fit 64 bits.
std::optional<qint64> exact_integer(const QString &number, int exponent)
{
    // Groups are sign, whole digits, fraction digits and exponent. The expression would also
    // accept a lone ".", so the text must come from split_number, which demands at least one
    // digit.
    static const QRegularExpression parts(QStringLiteral(R"(^([-+]?)(\d*)(?:\.(\d*))?(?:[eE]([-+]?\d+))?$)"));
    const QRegularExpressionMatch match = parts.match(number);
    if (!match.hasMatch())
        return std::nullopt;
    bool exponent_ok = true;
    const QString typed_exponent = match.captured(4);
    const int written_exponent = typed_exponent.isEmpty() ? 0 : typed_exponent.toInt(&exponent_ok);
    // Bounds the exponent in both directions before it enters the shift arithmetic. The check
    // comes before the one for zero, so "0e500" gives nothing.
    if (!exponent_ok || std::abs(written_exponent) > 400)
        return std::nullopt;
    QString digits = match.captured(2) + match.captured(3);
    // The digits are joined without the point and the shift says how many zeros to append, or to
    // drop when negative. "1.5k" gives "15" and 3 + 0 - 1 = 2, hence 1500.
    int shift = exponent + written_exponent - match.captured(3).size();
    // Leading zeros would count against the length limit below. "0.005k" leaves "5" with a shift
    // of 0, which is 5.
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // Nothing but zeros was typed, which is 0 whatever the shift.
    if (digits.isEmpty())
        return 0;
    // Each step divides by ten, which stays whole only if a zero is dropped. "2.50e1" is "250"
    // with shift -1 and becomes 25; "2.5" ends in 5 and is refused. The first digit is not zero by
    // now, so the text cannot run empty.
    for (; shift < 0; ++shift) {
        if (!digits.endsWith(QLatin1Char('0')))
            return std::nullopt;
        digits.chop(1);
    }
    // The largest qint64 has 19 digits. Checking before padding also keeps "1e400" from building a
    // long string; 19-digit values that are still too large fail in toLongLong.
    if (digits.size() + shift > 19)
        return std::nullopt;
    digits += QString(shift, QLatin1Char('0'));
    bool ok = false;
    // The minus goes on before the conversion because the negative range reaches one further than
    // the positive: -9223372036854775808 is valid, its magnitude is not.
    if (match.captured(1) == QLatin1String("-"))
        digits.prepend(QLatin1Char('-'));
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The typed number and the power of ten of its prefix; with a field unit,
// a unit typed must belong to it, else any known unit is read.
std::optional<std::pair<QString, int>> number_in_unit(const QString &text, const QString *field_unit)
{
    const std::optional<typed_number> typed = split_number(text, rest_kind::one_word);
    if (!typed)
        return std::nullopt;
    const std::optional<unit_parts> unit = split_unit(typed->rest);
    // An unknown unit fails here even with no field unit given. The comparison uses the base, so
    // "kHz" is accepted in a "Hz" field.
    if (!unit || (field_unit && !unit_belongs(unit->base, *field_unit)))
        return std::nullopt;
    return std::make_pair(typed->number, unit->exponent);
}

std::optional<double> scaled_value(const std::optional<std::pair<QString, int>> &typed)
{
    if (!typed)
        return std::nullopt;
    bool ok = false;
    const double value = scale_by_power_of_ten(typed->first.toDouble(&ok), typed->second);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> whole_value(const std::optional<std::pair<QString, int>> &typed)
{
    // Works on the typed text and not on a double, which could not hold every whole number above
    // 2^53.
    return typed ? exact_integer(typed->first, typed->second) : std::nullopt;
}

} // namespace

void lock_in_component_tools::show_voltage(double volts, QLineEdit *line_edit)
{
    // Signals stay active here: QLineEdit emits textChanged when the text differs, but not
    // textEdited, which is kept for user input.
    line_edit->setText(three_step_text(volts, "V"));
}

void lock_in_component_tools::show_vrms(double volts, QLineEdit *line_edit)
{
    line_edit->setText(three_step_text(volts, "Vrms"));
}

void lock_in_component_tools::show_voltage_label(double volts, QLabel *label)
{
    label->setText(three_step_text(volts, "V"));
}

void lock_in_component_tools::show_current_label(double amperes, QLabel *label)
{
    label->setText(three_step_text(amperes, "A"));
}

void lock_in_component_tools::show_frequency(double hertz, QLineEdit *line_edit)
{
    line_edit->setText(frequency_text(hertz, QString()));
}

void lock_in_component_tools::show_frequency_label(double hertz, QLabel *label)
{
    label->setText(frequency_text(hertz, QStringLiteral(" ")));
}

void lock_in_component_tools::show_frequency_split(double hertz, QLineEdit *line_edit, QAbstractButton *unit_button)
{
    // Both widgets are filled from one ladder result, so number and unit change together when a
    // value is promoted.
    const frequency_parts parts = frequency_ladder(hertz);
    line_edit->setText(parts.number);
    unit_button->setText(parts.unit);
}

void lock_in_component_tools::show_si_value_label(double value, const QString &unit, QLabel *label)
{
    label->setText(si_value_text(value, unit));
}

void lock_in_component_tools::show_si_value(double value, QLineEdit *line_edit)
{
    line_edit->setText(si_value_text(value, QString()));
}

void lock_in_component_tools::show_si_value_into_label(double value, QLabel *label)
{
    label->setText(si_value_text(value, QString()));
}

void lock_in_component_tools::show_time(double seconds, QLineEdit *line_edit)
{
    static const char *const units[4] = {"us", "ms", "s", "ks"};
    line_edit->setText(plain_time_text(seconds, units));
}

void lock_in_component_tools::show_sample_rate(double rate, QLineEdit *line_edit)
{
    static const char *const units[4] = {"usPS", "msPS", "sPS", "ksPS"};
    line_edit->setText(plain_time_text(rate, units));
}

void lock_in_component_tools::show_phase(double degrees, QLineEdit *line_edit)
{
    line_edit->setText(signed_two_decimals(degrees, QStringLiteral("°")));
}

void lock_in_component_tools::show_phase_label(double degrees, QLabel *label)
{
    // The label limits the angle to half a turn either way, so 190 reads "+180.00°"; show_phase
    // prints the value as given.
    label->setText(signed_two_decimals(std::clamp(degrees, -180.0, 180.0), QStringLiteral("°")));
}

void lock_in_component_tools::show_percent(float percent, QLineEdit *line_edit)
{
    const double x = double(percent);
    // Limited to 100 on either side: 120 reads "+100.00 %" and -130 reads "-100.00 %". Zero takes
    // the branch with the plus.
    line_edit->setText(x >= 0 ? QStringLiteral("+") + fixed(std::min(x, 100.0), 2) + QStringLiteral(" %")
                              : fixed(std::max(x, -100.0), 2) + QStringLiteral(" %"));
}

QString lock_in_component_tools::format_volts_amps(double value, bool amperes)
{
    // Kilo is the top row, so 2.5e6 reads "2500.000 kV"; anything below 1e-6 except zero is shown
    // in nano.
    static const std::array<ladder_step, 5> ladder{
        {{1000, 1000, " k"}, {1, 1, " "}, {0.001, 0.001, " m"}, {1e-6, 1e-6, " u"}, {0, 1e-9, " n"}}};
    return read_out_text(value, ladder, amperes ? QStringLiteral("A") : QStringLiteral("V"));
}

QString lock_in_component_tools::format_time(double seconds)
{
    static const std::array<ladder_step, 6> ladder{{{1e6, 1e6, " Ms"},
                                                    {1000, 1000, " ks"},
                                                    {1, 1, " s"},
                                                    {0.001, 0.001, " ms"},
                                                    {1e-6, 1e-6, " us"},
                                                    {0, 1e-9, " ns"}}};
    return read_out_text(seconds, ladder, QString());
}

QString lock_in_component_tools::format_frequency(double hertz)
{
    // Unlike the show_frequency texts, a negative value keeps its sign here: -50 reads "-50.000
    // Hz".
    static const std::array<ladder_step, 5> ladder{
        {{1e6, 1e6, " MHz"}, {1000, 1000, " kHz"}, {1, 1, " Hz"}, {0.001, 0.001, " mHz"}, {0, 1e-6, " uHz"}}};
    return read_out_text(hertz, ladder, QString());
}

QString lock_in_component_tools::format_db(double level, bool amperes)
{
    // The suffix already contains "dB" and the reference letter follows it, so a level of -60
    // reads "-60.000 dBV" or "-60.000 dBA".
    static const std::array<ladder_step, 6> ladder{{{1000, 1000, " kdB"},
                                                    {1, 1, " dB"},
                                                    {0.001, 0.001, " mdB"},
                                                    {1e-6, 1e-6, " udB"},
                                                    {1e-9, 1e-9, " ndB"},
                                                    {0, 1e-12, " pdB"}}};
    return read_out_text(level, ladder, amperes ? QStringLiteral("A") : QStringLiteral("V"));
}

QString lock_in_component_tools::format_si_value(double value, const QString &unit)
{
    // Ends at pico, so 2e-15 reads "0.002 p" plus the unit, where si_value_text would go on to
    // "f".
    static const std::array<ladder_step, 6> ladder{{{1000, 1000, " k"},
                                                    {1, 1, " "},
                                                    {0.001, 0.001, " m"},
                                                    {1e-6, 1e-6, " u"},
                                                    {1e-9, 1e-9, " n"},
                                                    {0, 1e-12, " p"}}};
    return read_out_text(value, ladder, unit);
}

std::optional<double> lock_in_component_tools::parse_value_with_unit(const QString &text)
{
    return scaled_value(number_in_unit(text, nullptr));
}

std::optional<double> lock_in_component_tools::parse_value_in_unit(const QString &text, const QString &unit)
{
    return scaled_value(number_in_unit(text, &unit));
}

std::optional<qint64> lock_in_component_tools::parse_integer_in_unit(const QString &text, const QString &unit)
{
    return whole_value(number_in_unit(text, &unit));
}

std::optional<double> lock_in_component_tools::unit_multiplier(const QString &unit)
{
    const std::optional<int> exponent = unit_exponent(unit);
    if (!exponent)
        return std::nullopt;
    // An empty unit has exponent 0 and gives 1; "mV" gives 1 divided by 1000.
    return scale_by_power_of_ten(1.0, *exponent);
}

std::optional<qint64> lock_in_component_tools::parse_integer_with_unit(const QString &text)
{
    return whole_value(number_in_unit(text, nullptr));
}

std::optional<qint64> lock_in_component_tools::integer_unit_multiplier(const QString &unit)
{
    const std::optional<int> exponent = unit_exponent(unit);
    // Milli and smaller have no whole factor. The largest exponent the prefix table yields is 12,
    // so the product below fits a qint64.
    if (!exponent || *exponent < 0)
        return std::nullopt;
    qint64 factor = 1;
    for (int i = 0; i < *exponent; ++i)
        factor *= 10;
    return factor;
}

std::optional<double> lock_in_component_tools::parse_prefixed_number(const QString &text)
{
    const std::optional<typed_number> typed = split_number(text, rest_kind::any_text);
    if (!typed)
        return std::nullopt;
    bool ok = false;
    const double number = typed->number.toDouble(&ok);
    // Looks at the first character of the rest alone: "100 mV" gives 0.1, while the "V" of "5 V"
    // is no prefix and leaves 5. The empty case is split off because front() needs a character.
    const std::optional<int> prefix =
        typed->rest.isEmpty() ? std::optional<int>(0) : prefix_exponent(typed->rest.front());
    const double value = scale_by_power_of_ten(number, prefix.value_or(0));
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::pair<double, double>> lock_in_component_tools::parse_number_and_multiplier(const QString &text)
{
    const std::optional<typed_number> typed = split_number(text, rest_kind::one_word);
    // A plain number is refused, since the caller asks for a typed unit. A bare prefix counts as
    // one: "20 k" gives 20 and 1000.
    if (!typed || typed->rest.isEmpty())
        return std::nullopt;
    const std::optional<double> multiplier = unit_multiplier(typed->rest);
    bool ok = false;
    const double number = typed->number.toDouble(&ok);
    if (!multiplier || !ok || !std::isfinite(number))
        return std::nullopt;
    // The two factors are returned unmultiplied, and the finite check above covers the number but
    // not their product.
    return std::make_pair(number, *multiplier);
}
