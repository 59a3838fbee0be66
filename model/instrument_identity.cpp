/*
 * Picks the parts of an instrument's identity text out with regular expressions.
 * instrument_identity_parse first asks model_family_code whether the model is a known one, and
 * only then collects version, serial number and model identifier through first_capture, which
 * gives an empty text when nothing matches.
 */
#include "model/instrument_identity.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

#include "model/instrument_model_table.h"

namespace {

const QRegularExpression &model_pattern()
{
    // Not anchored, so the identifier is found anywhere in the text and the leftmost match wins.
    static const QRegularExpression pattern(QStringLiteral("([A-Z]{2}\\d{4}[A-Z]?)"));
    return pattern;
}

// The keyword is "Ver", "Ver:" or "Version"; the lookahead keeps "Version"
// from being read as "Ver" followed by the version "sion".
const QRegularExpression &version_pattern()
{
    // The Unicode option lets \w and \s match beyond ASCII. "Ver: 1.2-b" captures "1.2-b".
    static const QRegularExpression pattern(
        QStringLiteral("(?:Version|Ver(?!sion)):?\\s*([\\w.\\-]+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &serial_pattern()
{
    // No blank may follow the colon: "SN: 12" does not match.
    static const QRegularExpression pattern(QStringLiteral("SN:([A-Z0-9]+)"));
    return pattern;
}

// Partner brands report their own product name instead of a model identifier.
struct partner_entry {
    const char *identity;
    const char *model;
};

const partner_entry partner_table[] = {
    {"Tavik LX20", "QZ1201"},
    {"Tavik LX40", "QZ3001"},
};

QString first_capture(const QRegularExpression &pattern, const QString &text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

QString extract_port_name(const QString &text)
{
    static const QRegularExpression leading_token(QStringLiteral("^\\s*(\\S+)"));
    return first_capture(leading_token, text);
}

QString instrument_model_id(const QString &text)
{
    QString model = first_capture(model_pattern(), text);
    if (model.isEmpty())
        model = QStringLiteral("No Instrument");
    // Runs even when an identifier was found, so a partner's name takes precedence over it.
    for (const partner_entry &partner : partner_table) {
        if (text.contains(QLatin1String(partner.identity)))
            return QString::fromLatin1(partner.model);
    }
    return model;
}

bool names_an_instrument(const QString &text)
{
    if (model_pattern().match(text).hasMatch())
        return true;
    return std::any_of(std::begin(partner_table), std::end(partner_table),
                       [&](const partner_entry &partner) { return text.contains(QLatin1String(partner.identity)); });
}

qint32 model_family_code(const QString &text)
{
    const QString model = first_capture(model_pattern(), text);
    return model.isEmpty() ? 0 : instrument_model_of(model).family_code;
}

instrument_identity_t instrument_identity_parse(const QString &text)
{
    instrument_identity_t identity;
    identity.family_code = model_family_code(text);
    if (identity.family_code == 0)
        return identity;
    // The positions are fixed: a missing version or serial number stays as an empty text, so the
    // model identifier is still at index 2.
    identity.texts << first_capture(version_pattern(), text) << first_capture(serial_pattern(), text)
                   << instrument_model_id(text);
    return identity;
}
