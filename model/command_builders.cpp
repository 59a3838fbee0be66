/*
 * Turns parameter codes and value texts into instrument command strings. The parameter, modulation
 * and scope builders look the mnemonic up by code in a table, while the PID builder uses a fixed
 * prefix and a numeric range. These four refuse a bad code or an unsafe value by returning an
 * empty string, so callers must test for that before sending.
 */
#include "model/command_builders.h"

#include <cmath>
#include <iterator>

namespace {

// Indexed by parameter code; nullptr marks the reserved codes 6, 7 and 14.
const char *const parameter_mnemonics[] = {
    "ISRC", "INHZ", "IGND", "ICPL", "IRNG", "ARNG", nullptr, nullptr, "FLBW", "FMOD",
    "RSRC", "FREQ", "RSLP", "REFZ", nullptr, "DSRC", "OFLT", "OFSL", "AFLT", "SYNC",
    "HARM", "PHAS", "APHS", "DMOD", "DMFR", "FCMB", "DEAF", "SADD", "STTL", "SIGO",
    "SSRC", "SLVL", "SOFF", "SPHS", "TPHS", "FOUT", "CHDC", "SENS", "COFP", "CEXP",
    "AXOS", "AXDC", "AXSN", "AXOF", "AXEX", "HTSI", "HTDL", "TRIG", "TRIM",
};
// Trigger and rate commands are global: the instrument takes no channel for them.
constexpr int first_unindexed_code = 45;

// The position is the code, so entries may not be reordered.
const char *const modulation_mnemonics[] = {
    "SMOD", "AMSR", "AMDP", "FMSR", "FMDV", "PMSR", "PMDV", "SMFR",
};

const char *const scope_mnemonics[] = {"OSSI", "OSDL", "OSRC", "OSON"};

constexpr int pid_parameter_count = 15;
// One past the last parameter code, 48, so the parameter builder refuses it.
constexpr int query_all_code = 49;

// The table length is deduced from the array, so added entries are covered at once. Negative codes
// are ruled out before the unsigned cast, which would make them huge.
template <size_t N>
QString mnemonic_of(const char *const (&table)[N], int code)
{
    if (code < 0 || size_t(code) >= N || !table[code])
        return QString();
    return QString::fromLatin1(table[code]);
}

// A comma inside a value would read as a further field. An empty value passes.
bool is_safe_value(const QString &value)
{
    for (const QChar ch : value) {
        if (ch == QLatin1Char(';') || ch == QLatin1Char(',') || ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool are_safe_values(const QStringList &values)
{
    for (const QString &value : values) {
        if (!is_safe_value(value))
            return false;
    }
    return true;
}

// Channels count from 0 here and from 1 in the command: channel 0 gives "1,". Any flag other than
// 1 leaves the channel out.
QString channel_part(int indexed, quint16 channel)
{
    if (indexed != 1)
        return QString();
    return QString::number(quint16(channel + 1)) + QLatin1Char(',');
}

// Every value is followed by ","; the last separator of the whole text is then
// dropped. A text without any separator keeps its mnemonic whole.
QString join_command(QString text, const QStringList &values)
{
    for (const QString &value : values)
        text += value + QLatin1Char(',');
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}

} // namespace

// Code 11 with flag 1, channel 0 and value "1000" gives "FREQ1,1000"; without values it gives
// "FREQ1". Code 47 ignores flag and channel, so value "1" gives "TRIG1".
QString make_parameter_command(int code, int indexed, const QStringList &values, quint16 channel)
{
    const QString mnemonic = mnemonic_of(parameter_mnemonics, code);
    if (mnemonic.isEmpty() || !are_safe_values(values))
        return QString();
    const QString channel_text = code >= first_unindexed_code ? QString() : channel_part(indexed, channel);
    return join_command(mnemonic + channel_text, values);
}

QString make_modulation_command(int code, int indexed, const QString &value, quint16 channel)
{
    const QString mnemonic = mnemonic_of(modulation_mnemonics, code);
    if (mnemonic.isEmpty() || !is_safe_value(value))
        return QString();
    // An empty value must become an empty list; as a list element it would leave a trailing comma,
    // "SMOD1," instead of "SMOD1".
    const QStringList values = value.isEmpty() ? QStringList() : QStringList{value};
    return join_command(mnemonic + channel_part(indexed, channel), values);
}

// The value follows the mnemonic directly, with no channel or comma.
QString make_scope_command(int code, const QString &value)
{
    const QString mnemonic = mnemonic_of(scope_mnemonics, code);
    if (mnemonic.isEmpty() || !is_safe_value(value))
        return QString();
    return mnemonic + value;
}

// Both numbers are sent counted from 1: index 0, parameter 2 and value "0.5" give "*PID1,3,0.5".
// An empty value keeps the last comma.
QString make_pid_command(int parameter, const QString &value, quint16 pid_index)
{
    if (parameter < 0 || parameter >= pid_parameter_count || !is_safe_value(value))
        return QString();
    return QLatin1String("*PID") + QString::number(int(pid_index) + 1) + QLatin1Char(',')
           + QString::number(parameter + 1) + QLatin1Char(',') + value;
}

QString make_query_command(int code, int indexed, const QStringList &values, quint16 channel)
{
    Q_UNUSED(indexed);
    Q_UNUSED(values);
    Q_UNUSED(channel);
    return code == query_all_code ? QStringLiteral("RALL?") : QString();
}

// Infinity and NaN give an empty text instead of a word in the command. Fifteen significant digits
// keep 0.1 as "0.1", and the decimal sign is a point whatever the locale, so it cannot clash with
// the comma separator.
QString command_real_text(double value)
{
    if (!std::isfinite(value))
        return QString();
    return QString::number(value, 'g', 15);
}
