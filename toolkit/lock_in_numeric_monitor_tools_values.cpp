// Value texts, scale labels and bars of the numeric tiles of
// lock_in_numeric_monitor_tools.

#include "toolkit/lock_in_numeric_monitor_tools.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

const QString lock_in_numeric_monitor_tools::out_of_range_text = QStringLiteral("---");

namespace {

// The bar band of a tile: y 66 to 80, the signed bar's zero at x 125, each half 120 px.
constexpr int bar_top = 66;
constexpr int bar_height = 15;
constexpr int bar_zero_x = 125;
constexpr int bar_half_width = 120;
// Equals bar_zero_x minus bar_half_width, so the left half of a frequency bar ends exactly where
// the second bar begins; change the three together or a gap or overlap appears.
constexpr int frequency_bar_left = 5;
constexpr double frequency_full_scale_hz = 1e8;

// No prefix of a tile reads 1e9 or more; NaN and infinities fail the test too.
bool can_be_shown(double value)
{
    return std::abs(value) < 1e9;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The prefix text of a scale followed by the unit ("mV", "kHz"); chosen by
// exact equality, and empty (no unit either) for a scale of no prefix.
QString prefixed_unit(double scale, const QString &unit)
{
    // Each text begins with the space between number and unit, so the plain scale 1 needs an entry
    // too: without it 5 V would read as a bare number.
    static const std::array<std::pair<double, const char *>, 9> prefixes{{{0, " f"},
                                                                          {1e-15, " f"},
                                                                          {1e-12, " p"},
                                                                          {1e-9, " n"},
                                                                          {1e-6, " u"},
                                                                          {1e-3, " m"},
                                                                          {1, " "},
                                                                          {1e3, " k"},
                                                                          {1e6, " M"}}};
    for (const auto &prefix : prefixes) {
        // Exact comparison works because si_prefix_scale returns these same literals; a scale
        // obtained by arithmetic could differ in the last bit and lose both prefix and unit.
        if (prefix.first == scale)
            return QString::fromLatin1(prefix.second) + unit;
    }
    return QString();
}

void write_labels(const QString &text, const QList<QLabel *> &labels)
{
    for (QLabel *label : labels) {
        if (label)
            label->setText(text);
    }
}

void set_label_text(QLabel *label, const QString &text)
{
    if (label)
        label->setText(text);
}

// f is the signed fraction of full scale; the second bar grows from the zero
// line to the left (negative) or right, the first bar is not used.
void show_signed_bar(double f, QProgressBar *first, QProgressBar *second)
{
    // The length is capped before the conversion because an infinite or huge fraction does not fit
    // an int; infinity gives the full 120 pixels, NaN none. For f = -0.5 the width is 60, drawn
    // from x 65 to the zero line.
    const int width = std::isnan(f) ? 0 : int(std::min(std::abs(f) * bar_half_width, double(bar_half_width)));
    first->setGeometry(bar_zero_x, bar_top, 0, 0);
    if (f < 0)
        second->setGeometry(bar_zero_x - width, bar_top, width, bar_height);
    else
        second->setGeometry(bar_zero_x, bar_top, width, bar_height);
}

// c is the bar length in pixels, 0..240 from x 5: the first bar takes the
// left half, the second bar what reaches past the zero line.
void show_frequency_bar(double c, QProgressBar *first, QProgressBar *second)
{
    // NaN is replaced first because clamp would hand it through, and converting it to int is
    // undefined. Negative lengths become 0.
    c = std::isnan(c) ? 0 : std::clamp(c, 0.0, 2.0 * bar_half_width);
    // 75 MHz arrives as 180 pixels: the first bar fills its 120 and the second takes the other 60.
    // Both branches set both bars, so nothing of a longer earlier reading stays.
    if (c <= bar_half_width) {
        first->setGeometry(frequency_bar_left, bar_top, int(c), bar_height);
        second->setGeometry(bar_zero_x, bar_top, 0, 0);
    } else {
        first->setGeometry(frequency_bar_left, bar_top, bar_half_width, bar_height);
        second->setGeometry(bar_zero_x, bar_top, int(c - bar_half_width), bar_height);
    }
}

QString frequency_range_text(double hertz)
{
    struct step {
        double below;
        const char *unit;
        double divisor;
    };
    // By the signed value: negative ranges read in fHz, and 0 in Hz.
    if (hertz == 0)
        return fixed(hertz, 3) + QStringLiteral(" Hz");
    static const std::array<step, 7> steps{{{1e-15, " fHz", 1e-15},
                                            {1e-12, " pHz", 1e-12},
                                            {1e-6, " nHz", 1e-9},
                                            {1e-3, " uHz", 1e-6},
                                            {1, " mHz", 1e-3},
                                            {1e3, " Hz", 1},
                                            {1e6, " kHz", 1e3}}};
    for (const step &s : steps) {
        // The first bound above the value wins, so the rows must stay in rising order. 2500 stops
        // at 1e6 and reads "2.500 kHz"; exactly 1000 also reads in kHz because the bound is
        // exclusive.
        if (hertz < s.below)
            return fixed(hertz / s.divisor, 3) + QString::fromLatin1(s.unit);
    }
    return fixed(hertz / 1e6, 3) + QStringLiteral(" MHz");
}

} // namespace

double lock_in_numeric_monitor_tools::si_prefix_scale(double value)
{
    const double magnitude = std::abs(value);
    if (!can_be_shown(value))
        return 0;
    // Zero reads in the base unit: a prefix says nothing about a zero.
    if (magnitude == 0)
        return 1;
    // The scales must run from large to small, because the first one not above the magnitude is
    // returned. 0.25 fails 1e6, 1e3 and 1 and stops at 1e-3; magnitudes under 1e-12 drop through
    // to 1e-15.
    static const std::array<double, 7> scales{{1e6, 1e3, 1, 1e-3, 1e-6, 1e-9, 1e-12}};
    for (const double scale : scales) {
        if (magnitude >= scale)
            return scale;
    }
    return 1e-15;
}

void lock_in_numeric_monitor_tools::format_value_with_unit(double value, double scale, int mode, const QString &unit,
                                                           const QList<QLabel *> &labels)
{
    // A scale of 0 turns this quotient into infinity or NaN, which the isfinite test below
    // catches, so a zero divisor needs no test of its own.
    const double v = std::abs(value) / scale;
    if (!can_be_shown(value) || !std::isfinite(v)) {
        write_labels(out_of_range_text, labels);
        return;
    }
    QString text = value < 0 ? QStringLiteral("-") : QStringLiteral("+");
    if (mode != prefixed_mode) {
        text += fixed(v, 4) + QStringLiteral(" ") + unit;
    } else {
        // Fewer decimals for larger numbers keep the text near five significant digits. Both
        // bounds are exclusive: 250 V reads "+250.00 V", while exactly 100 V still gets three
        // decimals, "+100.000 V".
        const int decimals = v > 100 ? 2 : (v > 10 ? 3 : 4);
        text += fixed(v, decimals) + prefixed_unit(scale, unit);
    }
    write_labels(text, labels);
}

void lock_in_numeric_monitor_tools::format_frequency_with_unit(double hertz, double scale,
                                                               const QList<QLabel *> &labels)
{
    const double v = hertz / scale;
    if (!can_be_shown(hertz) || !std::isfinite(v)) {
        write_labels(out_of_range_text, labels);
        return;
    }
    // The bounds are inclusive here, unlike in format_value_with_unit. The quotient keeps its
    // sign, so a negative frequency falls below 10 and gets six decimals whatever its size.
    const int decimals = v >= 100 ? 4 : (v >= 10 ? 5 : 6);
    write_labels(fixed(v, decimals) + prefixed_unit(scale, QStringLiteral("Hz")), labels);
}

void lock_in_numeric_monitor_tools::format_range_labels(double scale, int mode, const QString &unit,
                                                        QLabel *minimum_label, QLabel *maximum_label)
{
    if (mode != prefixed_mode) {
        set_label_text(minimum_label, QStringLiteral("-180.00 ") + unit);
        set_label_text(maximum_label, QStringLiteral("180.00 ") + unit);
        return;
    }
    // Scale 0 belongs to a value no prefix can show.
    if (scale == 0) {
        set_label_text(minimum_label, out_of_range_text);
        set_label_text(maximum_label, out_of_range_text);
        return;
    }
    const QString suffix = prefixed_unit(scale, unit);
    set_label_text(minimum_label, QStringLiteral("-999.00") + suffix);
    set_label_text(maximum_label, QStringLiteral("+999.00") + suffix);
}

void lock_in_numeric_monitor_tools::format_frequency_range_labels(double minimum_hz, double maximum_hz,
                                                                  QLabel *minimum_label, QLabel *maximum_label)
{
    set_label_text(minimum_label, frequency_range_text(minimum_hz));
    set_label_text(maximum_label, frequency_range_text(maximum_hz));
}

// The scale is worked out anew from each value, so the prefix can change between updates. The
// current flag matters only in the last branch: 0.0025 with it set reads "+2.5000 mA".
void lock_in_numeric_monitor_tools::show_numeric_value(double value, bool current, const numeric_unit_t *unit)
{
    const QList<QLabel *> labels{unit->value_label.data()};
    if (is_phase_code(unit->quantity_code))
        format_value_with_unit(value, 1, fixed_mode, QStringLiteral("°"), labels);
    else if (is_oscillator_code(unit->quantity_code))
        format_frequency_with_unit(value, si_prefix_scale(value), labels);
    else
        format_value_with_unit(value, si_prefix_scale(value), prefixed_mode,
                               current ? QStringLiteral("A") : QStringLiteral("V"), labels);
}

// Needs the same value and flag as show_numeric_value, so that the end labels carry the reading's
// prefix and unit; oscillators take their ends from the unit's stored range instead.
void lock_in_numeric_monitor_tools::show_numeric_range(double value, bool current, const numeric_unit_t *unit)
{
    if (is_phase_code(unit->quantity_code))
        format_range_labels(1, fixed_mode, QStringLiteral("°"), unit->minimum_label, unit->maximum_label);
    else if (is_oscillator_code(unit->quantity_code))
        format_frequency_range_labels(unit->range_minimum_hz, unit->range_maximum_hz, unit->minimum_label,
                                      unit->maximum_label);
    else
        format_range_labels(si_prefix_scale(value), prefixed_mode,
                            current ? QStringLiteral("A") : QStringLiteral("V"), unit->minimum_label,
                            unit->maximum_label);
}

// Full scale is 180 for phases, 1e8 Hz for oscillators and 1000 of the current prefix for the
// rest. 0.5 V has scale 1e-3, giving 500 / 1000 and 60 pixels; at 1 V the scale becomes 1 and the
// bar drops to under a pixel. A scale of 0 divides to infinity or NaN, which show_signed_bar
// handles.
void lock_in_numeric_monitor_tools::show_numeric_bar(double value, const numeric_unit_t *unit)
{
    // The bar helpers use both pointers without testing them, so a tile lacking either bar is left
    // alone here.
    if (!unit->first_bar || !unit->second_bar)
        return;
    if (is_phase_code(unit->quantity_code))
        show_signed_bar(value / 180, unit->first_bar, unit->second_bar);
    else if (is_oscillator_code(unit->quantity_code))
        show_frequency_bar(value / frequency_full_scale_hz * 2 * bar_half_width, unit->first_bar, unit->second_bar);
    else
        show_signed_bar(value / si_prefix_scale(value) / 1000, unit->first_bar, unit->second_bar);
}
