#include "link/command_ledger.h"

#include "model/app_log.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>

namespace {

// Queries that the instrument answers with a reply of their own and no
// status line.
bool answered_alone(const QString &command)
{
    static const QSet<QString> queries = {QStringLiteral("RALL?"), QStringLiteral("*IDN?"), QStringLiteral("JSON")};
    return queries.contains(command);
}

// "ISRC<n>,<kind>" names its input; an instrument of one input writes
// "ISRC<kind>" alone. A number that names no input may still be one: every
// input counts.
int kind_inputs_of(const QString &command)
{
    const QStringRef arguments = command.midRef(4);
    const int comma = arguments.indexOf(QLatin1Char(','));
    bool ok = comma < 0;
    const int input = ok ? 1 : arguments.left(comma).trimmed().toInt(&ok);
    return ok && input >= 1 && input <= 30 ? 1 << (input - 1) : ~0;
}

void read_command(const QString &command, command_ledger::line_effects &effects)
{
    if (answered_alone(command)) {
        effects.asks_answer = effects.asks_answer || command == QLatin1String("RALL?");
        return;
    }
    effects.draws_status_line = true;
    ++effects.status_commands;
    if (command == QLatin1String("HTON1") || command == QLatin1String("HTON0")) {
        effects.records_on = command.endsWith(QLatin1Char('1'));
        effects.restarts_records = effects.restarts_records || *effects.records_on;
    } else if (command.startsWith(QLatin1String("HTSI"))) {
        effects.restarts_records = true;
        effects.changes_record_measure = true;
        bool ok = false;
        const quint32 divider = command.midRef(4).trimmed().toUInt(&ok);
        effects.record_divider = ok ? std::optional<quint32>(divider) : std::nullopt;
    } else if (command.startsWith(QLatin1String("ISRC"))) {
        effects.changes_record_measure = true;
        effects.kind_inputs |= kind_inputs_of(command);
    }
}

} // namespace

QStringList command_ledger::commands_of(const QStringList &texts)
{
    QStringList commands;
    for (const QString &text : texts) {
        for (const QStringRef &command : text.splitRef(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringRef trimmed = command.trimmed();
            if (!trimmed.isEmpty())
                commands << trimmed.toString();
        }
    }
    return commands;
}

command_ledger::line_effects command_ledger::effects_of(const QStringList &texts)
{
    line_effects effects;
    for (const QString &command : commands_of(texts))
        read_command(command, effects);
    return effects;
}

quint64 command_ledger::begin_connection()
{
    QMutexLocker hold(&lock);
    next_number = 1;
    last_drawing_line = 0;
    return ++written_connection;
}

quint64 command_ledger::connection_written() const
{
    QMutexLocker hold(&lock);
    return written_connection;
}

quint64 command_ledger::writing(const QStringList &texts, qint64 began_ns)
{
    QMutexLocker hold(&lock);
    const quint64 number = next_number++;
    const line_effects effects = effects_of(texts);
    waiting.push_back({written_connection, {number, effects}});
    if (waiting.size() > size_t(waiting_lines_kept)) {
        waiting.pop_front();
        pairing_sure = false;
    }
    keep_recent({written_connection, number, began_ns, texts, true, last_drawing_line});
    if (effects.draws_status_line)
        last_drawing_line = number;
    return number;
}

void command_ledger::dropped(const QStringList &texts, qint64 at_ns)
{
    QMutexLocker hold(&lock);
    keep_recent({written_connection, 0, at_ns, texts, false, 0});
}

void command_ledger::keep_recent(const recent_line &line)
{
    recent.push_back(line);
    if (recent.size() > size_t(recent_lines_kept))
        recent.pop_front();
}

void command_ledger::drained()
{
    QMutexLocker hold(&lock);
    waiting.clear();
    if (parsed_connection == written_connection) {
        taken = next_number - 1;
        pairing_sure = true;
    }
}

void command_ledger::parse_connection(quint64 connection)
{
    QMutexLocker hold(&lock);
    if (connection == parsed_connection)
        return;
    parsed_connection = connection;
    taken = 0;
    pairing_sure = true;
    drop_settled_front();
}

void command_ledger::drop_settled_front()
{
    while (!waiting.empty() && waiting.front().connection < parsed_connection)
        waiting.pop_front();
}

bool command_ledger::status_line_waiting() const
{
    return std::any_of(waiting.cbegin(), waiting.cend(), [this](const waiting_line &w) {
        return w.connection == parsed_connection && w.line.effects.draws_status_line;
    });
}

command_ledger::pairing command_ledger::status_line(bool success)
{
    QMutexLocker hold(&lock);
    drop_settled_front();
    pairing paired;
    paired.success = success;
    if (!status_line_waiting()) {
        if (pairing_sure) {
            const QString text = QStringLiteral("a status line came that no command line written drew");
            qWarning().noquote() << text;
            log_warn(text);
        }
        pairing_sure = false;
        paired.sure = false;
        return paired;
    }
    // The bare lines before the line answered were taken before it.
    while (!waiting.front().line.effects.draws_status_line) {
        taken = waiting.front().line.number;
        waiting.pop_front();
    }
    paired.line = waiting.front().line;
    taken = paired.line->number;
    waiting.pop_front();
    paired.sure = pairing_sure;
    // A count that answered every line written lost no status line.
    if (!status_line_waiting())
        pairing_sure = true;
    return paired;
}

void command_ledger::bytes_lost()
{
    QMutexLocker hold(&lock);
    drop_settled_front();
    if (status_line_waiting())
        pairing_sure = false;
}

quint64 command_ledger::lines_taken() const
{
    QMutexLocker hold(&lock);
    return taken;
}

bool command_ledger::sure() const
{
    QMutexLocker hold(&lock);
    return pairing_sure;
}

quint64 command_ledger::connection_parsed() const
{
    QMutexLocker hold(&lock);
    return parsed_connection;
}

std::optional<command_ledger::found_line> command_ledger::line_with_text(const QString &text, qint64 since_ns) const
{
    // The link ends each text with ";" where it lacks one.
    const QString written = text.endsWith(QLatin1Char(';')) ? text : text + QLatin1Char(';');
    QMutexLocker hold(&lock);
    for (const recent_line &line : recent) {
        if (line.began_ns >= since_ns && line.texts.contains(written))
            return found_line{line.connection, line.number, line.written};
    }
    return std::nullopt;
}

std::optional<quint64> command_ledger::drawing_line_before(quint64 number) const
{
    QMutexLocker hold(&lock);
    for (const recent_line &line : recent) {
        if (line.written && line.connection == written_connection && line.number == number)
            return line.drawing_line_before;
    }
    return std::nullopt;
}

command_ledger &command_ledger::of_link()
{
    static command_ledger ledger;
    return ledger;
}

void command_ledger::reset_for_tests()
{
    QMutexLocker hold(&lock);
    written_connection = 0;
    next_number = 1;
    last_drawing_line = 0;
    parsed_connection = 0;
    taken = 0;
    pairing_sure = true;
    waiting.clear();
    recent.clear();
}
