/*
 * Keeps texts in an ini-format QSettings store. The methods for a parameter group put that group's
 * prefix before the key and pass the call to write_value or read_value, the two that touch the
 * store.
 */
#include "model/ini_file.h"

#include <QSettings>
#include <QStringList>

namespace {

// QSettings drops the leading slash and takes the part up to the next one as the group, so each
// prefix must end in a slash to separate group and key.
const QString lock_in_prefix = QStringLiteral("/lock_in_function_parameters/");
const QString frequency_analysis_prefix = QStringLiteral("/frequency_analysis_function_parameters/");
const QString oscilloscope_prefix = QStringLiteral("/oscilloscope_function_parameters/");
const QString pid_prefix = QStringLiteral("/pid_function_parameters/");
const QString sweeper_prefix = QStringLiteral("/sweeper_function_parameters/");

} // namespace

ini_file::ini_file(const QString &path) : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
ini_file::~ini_file() = default;

void ini_file::write_value(const QString &key, const QString &text)
{
    // The value changes in memory at once; QSettings writes the file later, at the latest when it
    // is destroyed.
    settings_->setValue(key, text);
}

QString ini_file::read_value(const QString &key) const
{
    // QSettings reads an unquoted a,b in the file as a list, for which toString would give an
    // empty text. A single text becomes a list of one and joins back unchanged.
    return settings_->value(key).toStringList().join(QLatin1Char(','));
}

void ini_file::write_lock_in_value(const QString &key, const QString &text)
{
    write_value(lock_in_prefix + key, text);
}

QString ini_file::read_lock_in_value(const QString &key) const
{
    return read_value(lock_in_prefix + key);
}

void ini_file::write_frequency_analysis_value(const QString &key, const QString &text)
{
    write_value(frequency_analysis_prefix + key, text);
}

QString ini_file::read_frequency_analysis_value(const QString &key) const
{
    return read_value(frequency_analysis_prefix + key);
}

void ini_file::write_oscilloscope_value(const QString &key, const QString &text)
{
    write_value(oscilloscope_prefix + key, text);
}

QString ini_file::read_oscilloscope_value(const QString &key) const
{
    return read_value(oscilloscope_prefix + key);
}

void ini_file::write_pid_value(const QString &key, const QString &text)
{
    write_value(pid_prefix + key, text);
}

QString ini_file::read_pid_value(const QString &key) const
{
    return read_value(pid_prefix + key);
}

void ini_file::write_sweeper_value(const QString &key, const QString &text)
{
    write_value(sweeper_prefix + key, text);
}

QString ini_file::read_sweeper_value(const QString &key) const
{
    return read_value(sweeper_prefix + key);
}
