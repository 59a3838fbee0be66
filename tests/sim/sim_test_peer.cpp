/*
 * Runs the simulator as a child process and talks to it in lines over its standard input and
 * output. wait_for_line() is the single reader of that output: it returns the first line with a
 * wanted prefix and, on the way, stores every "received" line in received_. The command waits draw
 * on that store first and then on live output, so commands that arrive during a control() or count
 * query are not lost. start() has to succeed before the other calls are of use.
 */
#include "tests/sim/sim_test_peer.h"

#include "tests/common/hang_watchdog.h"

#include <QDeadlineTimer>
#include <QtCore/qtestsupport_core.h>

#include <algorithm>

sim_test_peer::~sim_test_peer()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        // Ends the child politely first and by force after 3 seconds. The second wait lets the
        // kill take effect before the QProcess is destroyed.
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(3000);
    }
}

bool sim_test_peer::start(const QString& model, const QStringList& extra)
{
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setReadChannel(QProcess::StandardOutput);
    // Port 0 lets the system pick free ports; the actual numbers are read from the "tcp" and "udp"
    // lines below.
    process_.start(LOCKIN_SIM_PATH,
                   QStringList{"--profile", model, "--tcp-port", "0", "--udp-port", "0"} + extra);
    if (!process_.waitForStarted(watchdog_ms))
        return false;
    QString line;
    // The empty prefix accepts every line. The timeout applies to each line anew, not to the whole
    // start.
    while (wait_for_line("", line, watchdog_ms)) {
        const QStringList words = line.split(' ');
        if (words[0] == "tcp" && words.value(1) == "127.0.0.1")
            tcp_port = quint16(words.value(2).toUInt());
        else if (words[0] == "udp")
            udp_port = quint16(words.value(2).toUInt());
        else if (words[0] == "pty")
            pty_path = words.value(1);
        else if (words[0] == "ready")
            return tcp_port != 0 && udp_port != 0;
        else if (words[0] == "error")
            return false;
    }
    return false;
}

bool sim_test_peer::control(const QString& line)
{
    process_.write((line + "\n").toLocal8Bit());
    process_.waitForBytesWritten(watchdog_ms);
    // The simulator answers every control line with "ok <line>" or "unknown <line>".
    const QDeadlineTimer deadline(watchdog_ms);
    QString answer;
    // Other output may come before the answer, so lines that match neither form are passed over
    // within one common deadline.
    while (wait_for_line(QString(), answer, int(std::max<qint64>(0, deadline.remainingTime())))) {
        if (answer == "ok " + line)
            return true;
        if (answer == "unknown " + line)
            return false;
    }
    return false;
}

bool sim_test_peer::wait_for_command(const QString& command, int timeout_ms, QString* line)
{
    return take_until([&command](const QString& c) { return c == command; }, timeout_ms, line, nullptr);
}

// The line that holds the command is consumed but not put into `earlier`. On a timeout `earlier`
// still has all the lines looked at.
bool sim_test_peer::lines_before_command(const QString& command, int timeout_ms, QStringList& earlier)
{
    earlier.clear();
    return take_until([&command](const QString& c) { return c == command; }, timeout_ms, nullptr, &earlier);
}

bool sim_test_peer::lines_through_command(const QString& command, int timeout_ms, QStringList& lines)
{
    lines.clear();
    QString line;
    if (!take_until([&command](const QString& c) { return c == command; }, timeout_ms, &line, &lines))
        return false;
    lines.append(line);
    return true;
}

bool sim_test_peer::wait_for_command_starting(const QString& head, int timeout_ms, QString* line)
{
    return take_until([&head](const QString& c) { return c.startsWith(head); }, timeout_ms, line, nullptr);
}

// `found` carries over from line to line, and other commands may lie between: A, B is met by "A;X"
// followed by "B". An empty list still needs one received line.
bool sim_test_peer::wait_for_commands_in_order(const QStringList& commands, int timeout_ms)
{
    int found = 0;
    const auto holds_the_last = [&commands, &found](const QString& received) {
        for (const QString& command : received.split(';', Qt::SkipEmptyParts)) {
            if (found < commands.size() && command == commands.at(found))
                ++found;
        }
        return found == commands.size();
    };
    return take_lines_until(holds_the_last, timeout_ms);
}

bool sim_test_peer::take_until(const std::function<bool(const QString&)>& is_command, int timeout_ms,
                               QString* line, QStringList* earlier)
{
    const auto holds_command = [&is_command, line, earlier](const QString& received) {
        const QStringList commands = received.split(';', Qt::SkipEmptyParts);
        // A received line may hold several commands separated by semicolons; the whole line
        // matches if one of them does.
        if (std::none_of(commands.cbegin(), commands.cend(), is_command)) {
            if (earlier)
                earlier->append(received);
            return false;
        }
        if (line)
            *line = received;
        return true;
    };
    return take_lines_until(holds_command, timeout_ms);
}

// Lines looked at are consumed whether they hold or not, so a later wait sees only what came
// after. Stored lines are tried before the deadline starts.
bool sim_test_peer::take_lines_until(const std::function<bool(const QString&)>& holds, int timeout_ms)
{
    while (!received_.isEmpty()) {
        if (holds(received_.takeFirst()))
            return true;
    }
    const QDeadlineTimer deadline(timeout_ms);
    QString next;
    while (wait_for_line("received ", next, int(std::max<qint64>(0, deadline.remainingTime())))) {
        // wait_for_line() returns as soon as it has appended this line, so it is the last one in
        // the store; left there, the next wait would see it twice.
        received_.removeLast(); // this one is looked at here
        if (holds(next.mid(9)))
            return true;
    }
    return false;
}

qint64 sim_test_peer::dropped_records()
{
    return asked_count(QStringLiteral("drops"));
}

qint64 sim_test_peer::countable_drops()
{
    return asked_count(QStringLiteral("countable-drops"));
}

// Returns -1 when no answer comes within 5 seconds. The space in the prefix keeps a longer word
// with the same start from matching.
qint64 sim_test_peer::asked_count(const QString& word)
{
    process_.write(word.toLatin1() + "\n");
    process_.waitForBytesWritten(1000);
    QString answer;
    const QString prefix = word + QLatin1Char(' ');
    if (!wait_for_line(prefix, answer, 5000))
        return -1;
    return answer.mid(prefix.size()).toLongLong();
}

// Lines without the prefix are discarded, apart from the "pty" and "received" ones noted below.
// Text after the returned line, or a line still without its newline, stays in output_ for the next
// call.
bool sim_test_peer::wait_for_line(const QString& prefix, QString& line, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        // Output that the event loop has already read into the process's
        // buffer raises no further readyRead: take it before waiting.
        output_ += process_.readAllStandardOutput();
        int end;
        while ((end = output_.indexOf('\n')) >= 0) {
            line = QString::fromLocal8Bit(output_.left(end));
            output_.remove(0, end + 1);
            // A closed pseudo-terminal is replaced by a new one.
            if (line.startsWith("pty "))
                pty_path = line.mid(4);
            else if (line.startsWith("received "))
                received_.append(line.mid(9));
            if (line.startsWith(prefix))
                return true;
        }
        // Tested only after the buffered output is used up, so a timeout of 0 still finds a line
        // that is already there, as do the last lines of an ended process.
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
            return false;
        // The application under test lives in this thread: its events run
        // while we wait (a blocking wait here would hold back what it sends
        // from its event loop, such as a window's settings page at its tick).
        // Its result is read above, on the next turn.
        static_cast<void>(
            QTest::qWaitFor([this] { return process_.bytesAvailable() > 0 || process_.state() == QProcess::NotRunning; },
                            int(std::max<qint64>(1, deadline.remainingTime()))));
    }
}
