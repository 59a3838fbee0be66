#pragma once

#include "model/option_index_map.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What one key of a settings page may hold. A stored value reaches a command
// only through check(): it is parsed by the key's type and written again, so
// a page edited outside the program cannot put text of its own on the wire.
class page_value_rule
{
public:
    // An instrument option index naming an offered option of the list
    // (placeholders "empty" are not offered).
    static page_value_rule option_index(const QStringList &options);
    // The name of an offered option of the list, kept as the name.
    static page_value_rule option_name(const QStringList &options);
    // Any name of the list, a placeholder "empty" included: a page saved
    // while the instrument reported a placeholder's index names it.
    static page_value_rule listed_name(const QStringList &options);
    // A whole number within [min, max].
    static page_value_rule integer(qint64 min, qint64 max);
    // A finite real, or a whole number (also written as a real, "1.0"),
    // within a description's range [min, max]: an unbounded side is an
    // infinity, and a range of 0 to 0 is one the description left out, which
    // holds nothing back.
    static page_value_rule real(double min, double max);
    static page_value_rule whole(double min, double max);

    // The same rule for a quantity in `unit`: a stored number beyond its
    // range is logged as such, with the range, not as an unreadable value.
    page_value_rule in_unit(const QString &unit) const;

    // The value re-formatted for a command (integers in decimal, reals with
    // 15 significant digits), or nothing when it is not a value of this key.
    std::optional<QString> check(const QString &text) const;

    // The values of a loaded page that pass their key's rule, re-formatted.
    // Keys without a rule are left out; a value that fails is left out and
    // logged with the page's name.
    static QMap<QString, QString> checked_page(const QMap<QString, QString> &page,
                                               const QMap<QString, page_value_rule> &rules,
                                               const QString &page_name);

private:
    enum class kind { option_index, option_name, listed_name, integer, whole, real };

    static page_value_rule in_range(kind type, double min, double max);
    // Why `text` fails the rule, for the log.
    QString rejection(const QString &text) const;

    page_value_rule(kind type, double min, double max) : type(type), min(min), max(max) {}

    kind type;
    double min;
    double max;
    option_index_map options;
    QStringList names;
    QString unit;
};
