/*
 * Turns text from a settings page into text fit for a command. The factories fix a kind with its
 * bounds or list, check() parses and rewrites one value by that kind, and checked_page() applies a
 * map of rules to a whole page, using rejection() only to word the log line.
 */
#include "model/page_value_rule.h"

#include "model/app_log.h"
#include "model/command_builders.h"

#include <cmath>
#include <limits>

page_value_rule page_value_rule::option_index(const QStringList &options)
{
    page_value_rule rule(kind::option_index, 0, 0);
    rule.options = option_index_map(options);
    return rule;
}

page_value_rule page_value_rule::option_name(const QStringList &options)
{
    page_value_rule rule(kind::option_name, 0, 0);
    rule.options = option_index_map(options);
    return rule;
}

page_value_rule page_value_rule::listed_name(const QStringList &options)
{
    page_value_rule rule(kind::listed_name, 0, 0);
    rule.names = options;
    return rule;
}

page_value_rule page_value_rule::integer(qint64 min, qint64 max)
{
    return page_value_rule(kind::integer, double(min), double(max));
}

page_value_rule page_value_rule::real(double min, double max)
{
    return in_range(kind::real, min, max);
}

page_value_rule page_value_rule::whole(double min, double max)
{
    return in_range(kind::whole, min, max);
}

page_value_rule page_value_rule::in_range(kind type, double min, double max)
{
    // Infinite bounds let the ordinary comparisons in check() pass finite numbers of either sign,
    // so an omitted range needs no flag of its own.
    if (min == 0 && max == 0)
        return page_value_rule(type, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
    return page_value_rule(type, min, max);
}

page_value_rule page_value_rule::in_unit(const QString &quantity_unit) const
{
    page_value_rule rule = *this;
    rule.unit = quantity_unit;
    return rule;
}

QString page_value_rule::rejection(const QString &text) const
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The range is named only for a finite number that lies outside it, in a rule with a unit; 1.5
    // refused by a whole-number rule of 0 to 10 fails for its form and gets the general text.
    if (unit.isEmpty() || !ok || !std::isfinite(value) || (value >= min && value <= max))
        return QStringLiteral("not a valid value");
    if (min == -max)
        return QStringLiteral("beyond +-%1 %2").arg(max).arg(unit);
    return QStringLiteral("outside %1 to %2 %3").arg(min).arg(max).arg(unit);
}

std::optional<QString> page_value_rule::check(const QString &text) const
{
    bool ok = false;
    switch (type) {
    case kind::option_name:
        if (options.rows().contains(text))
            return text;
        return std::nullopt;
    case kind::listed_name:
        if (names.contains(text))
            return text;
        return std::nullopt;
    case kind::option_index: {
        const qint64 index = text.toLongLong(&ok);
        // The limit of int is tested before the cast, since a larger number could otherwise wrap
        // onto an offered index.
        if (!ok || index < 0 || index > std::numeric_limits<int>::max() || options.row_of_index(int(index)) < 0)
            return std::nullopt;
        return QString::number(index);
    }
    case kind::integer: {
        const qint64 value = text.toLongLong(&ok);
        if (!ok || double(value) < min || double(value) > max)
            return std::nullopt;
        return QString::number(value);
    }
    case kind::whole: {
        const double value = text.toDouble(&ok);
        // Half the qint64 range as a last bound keeps the cast below defined even when the rule's
        // own bounds are infinite. "1e3" passes and is written as 1000, while 2.5 is refused.
        if (!ok || !std::isfinite(value) || value != std::trunc(value) || value < min || value > max ||
            std::abs(value) > double(std::numeric_limits<qint64>::max() / 2))
            return std::nullopt;
        return QString::number(qint64(value));
    }
    case kind::real: {
        const double value = text.toDouble(&ok);
        // NaN compares false with both bounds and infinity lies within an infinite one, so the
        // range comparisons cannot stand in for the finite test.
        if (!ok || !std::isfinite(value) || value < min || value > max)
            return std::nullopt;
        return command_real_text(value);
    }
    }
    return std::nullopt;
}

QMap<QString, QString> page_value_rule::checked_page(const QMap<QString, QString> &page,
                                                     const QMap<QString, page_value_rule> &rules,
                                                     const QString &page_name)
{
    QMap<QString, QString> checked;
    for (auto it = page.cbegin(); it != page.cend(); ++it) {
        const auto rule = rules.constFind(it.key());
        if (rule == rules.cend())
            continue;
        if (const std::optional<QString> value = rule->check(it.value()))
            checked.insert(it.key(), *value);
        else
            log_warn(QStringLiteral("settings page %1: key %2 holds \"%3\", %4; skipped")
                         .arg(page_name, it.key(), it.value(), rule->rejection(it.value())));
    }
    return checked;
}
