/*
 * Turns the text of a confirmed line edit into a decision for its panel: do nothing, show the old
 * value again, or send a new one. Both take() forms end in take_converted(), which parses the
 * typed number with its unit, converts it to instrument units, clamps it to the range and compares
 * it with the shown value.
 */
#include "toolkit/line_edit_commit.h"

#include "model/component_description.h"
#include "toolkit/lock_in_component_tools.h"

#include <QLineEdit>

#include <cmath>
#include <optional>

namespace {

std::optional<double> typed_value(const QString &text, line_edit_commit::value_kind kind, const QString &unit)
{
    if (kind == line_edit_commit::value_kind::real)
        return lock_in_component_tools::parse_value_in_unit(text, unit);
    if (const std::optional<qint64> whole = lock_in_component_tools::parse_integer_in_unit(text, unit))
        return double(*whole);
    return std::nullopt;
}

double clamped(double value, const component_description &range, line_edit_commit::value_kind kind)
{
    // 0 to 0 is a range the description did not give: it holds nothing
    // back, rather than turning every typed value into 0.
    if (range.min == 0 && range.max == 0)
        return value;
    double bound;
    if (value < range.min)
        bound = range.min;
    else if (value > range.max)
        bound = range.max;
    else
        return value;
    // Cuts the fraction off a bound for an integer: 12 typed against a maximum of 10.7 gives 10.
    return kind == line_edit_commit::value_kind::integer ? std::trunc(bound) : bound;
}

} // namespace

line_edit_commit line_edit_commit::take(QLineEdit *edit, double shown, const component_description &range,
                                        value_kind kind, double display_factor)
{
    // With a factor of 100, a typed 50 becomes 0.5 before the clamp.
    return take_converted(edit, shown, range, kind, [display_factor](double typed) { return typed / display_factor; },
                          range.unit);
}

line_edit_commit line_edit_commit::take(QLineEdit *edit, double shown, const component_description &range,
                                        const std::function<double(double)> &to_instrument,
                                        const std::optional<QString> &typed_unit)
{
    return take_converted(edit, shown, range, value_kind::real, to_instrument, typed_unit.value_or(range.unit));
}

line_edit_commit line_edit_commit::take_converted(QLineEdit *edit, double shown, const component_description &range,
                                                  value_kind kind, const std::function<double(double)> &to_instrument,
                                                  const QString &typed_unit)
{
    line_edit_commit result;
    if (!edit->isModified())
        return result;
    // Cleared before the parse, so unreadable text is handled once too, and a second confirmation
    // finds the edit untouched.
    edit->setModified(false);
    result.what = outcome::restore;
    const std::optional<double> typed = typed_value(edit->text(), kind, typed_unit);
    if (!typed)
        return result;
    const double value = clamped(to_instrument(*typed), range, kind);
    // Compared after the clamp: with 10 shown and a range of 0 to 10, a typed 12 becomes 10 and is
    // restored, not sent. NaN passes the clamp, since its comparisons are false, and stops here.
    if (!std::isfinite(value) || value == shown)
        return result;
    result.what = outcome::send;
    result.value = value;
    return result;
}
