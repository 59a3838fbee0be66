#pragma once

// Runs the simulated instrument as a child process on free loopback ports
// and sends it fault requests. The instrument ends with the test process,
// however that ends.

#include "tests/common/parent_bound_process.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

class sim_test_peer {
public:
    ~sim_test_peer();

    // Starts `lockin_sim --profile <model> --tcp-port 0 --udp-port 0 <extra>`
    // and waits for "ready".
    bool start(const QString& model, const QStringList& extra = {});
    // Sends one control line and waits for its "ok" echo.
    bool control(const QString& line);
    // With "--echo-commands": waits until a command line that holds
    // `command` among its ";"-joined commands has reached the instrument.
    // Lines up to that one are used up, so the next call waits for a later
    // one. `line`, when given, receives the whole command line.
    bool wait_for_command(const QString& command, int timeout_ms, QString* line = nullptr);
    // As wait_for_command; `earlier` receives every command line received
    // before that one, in order, empty lines included. The line that holds
    // `command` is not among them: to read what went out up to the command,
    // use lines_through_command.
    bool lines_before_command(const QString& command, int timeout_ms, QStringList& earlier);
    // As lines_before_command, with the line that holds `command` as the
    // last of `lines`: the application joins what it was asked to send in
    // the same pause into one line, so the command's line may carry any
    // other command, before it or after it.
    bool lines_through_command(const QString& command, int timeout_ms, QStringList& lines);
    // As wait_for_command, for `commands` in this order, each after the one
    // before it: later in the same line or in a later line (the application
    // joins what it was asked to send in the same pause into one line, and
    // a command may stand in that line before the one it follows too). Lines
    // up to the one that holds the last are used up.
    bool wait_for_commands_in_order(const QStringList& commands, int timeout_ms);
    // As wait_for_command, for a command that starts with `head` ("FREQ1,"
    // for any frequency of oscillator 1).
    bool wait_for_command_starting(const QString& head, int timeout_ms, QString* line = nullptr);
    // Demodulator records the simulator dropped for want of room on its
    // links so far; -1 when it does not answer.
    qint64 dropped_records();
    // Of those, the ones a reader of the time stamps can count for sure:
    // each between records of one rate, with two records in a row at that
    // rate after it.
    qint64 countable_drops();
    // The simulator's process id (0 when it is not running), for CPU readings.
    qint64 process_id() const { return process_.processId(); }

    quint16 tcp_port = 0;
    quint16 udp_port = 0;
    // The current pseudo-terminal; a "close" fault replaces it with a new one.
    QString pty_path;

private:
    // The number the simulator answers to the control `word`; -1 when it does not.
    qint64 asked_count(const QString& word);
    bool take_until(const std::function<bool(const QString&)>& is_command, int timeout_ms, QString* line,
                    QStringList* earlier);
    // Takes lines until `holds` is true of one.
    bool take_lines_until(const std::function<bool(const QString&)>& holds, int timeout_ms);
    bool wait_for_line(const QString& prefix, QString& line, int timeout_ms);

    parent_bound_process process_;
    QByteArray output_;
    QStringList received_; // command lines echoed and not yet used up
};
