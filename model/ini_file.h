#pragma once

// An ini-format settings file with a reader and a writer per parameter group.
// Nothing in the application reads or writes it yet; constructing one does
// not create the file.

#include <QString>
#include <memory>

class QSettings;

class ini_file {
public:
    explicit ini_file(const QString &path);
    virtual ~ini_file();

    ini_file(const ini_file &) = delete;
    ini_file &operator=(const ini_file &) = delete;

    void write_value(const QString &key, const QString &text);
    // A value the file holds as a list of texts comes back joined with ",";
    // a missing key gives an empty text.
    QString read_value(const QString &key) const;

    void write_lock_in_value(const QString &key, const QString &text);
    QString read_lock_in_value(const QString &key) const;
    void write_frequency_analysis_value(const QString &key, const QString &text);
    QString read_frequency_analysis_value(const QString &key) const;
    void write_oscilloscope_value(const QString &key, const QString &text);
    QString read_oscilloscope_value(const QString &key) const;
    void write_pid_value(const QString &key, const QString &text);
    QString read_pid_value(const QString &key) const;
    void write_sweeper_value(const QString &key, const QString &text);
    QString read_sweeper_value(const QString &key) const;

private:
    std::unique_ptr<QSettings> settings_;
};
