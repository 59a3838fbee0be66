#include "link/command_ledger.h"

#include "model/app_log.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>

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
    } else if (command == QLatin1String("*RST")) {
        // The instrument takes its default settings, its streams off.
        effects.records_on = false;
    } else if (command.startsWith(QLatin1String("ISRC"))) {
        effects.changes_record_measure = true;
        effects.kind_inputs |= kind_inputs_of(command);
    }
}

void join_effects(command_ledger::line_effects &into, const command_ledger::line_effects &later)
{
    into.draws_status_line = into.draws_status_line || later.draws_status_line;
    into.asks_answer = into.asks_answer || later.asks_answer;
    into.restarts_records = into.restarts_records || later.restarts_records;
    if (later.record_divider)
        into.record_divider = later.record_divider;
    if (later.records_on)
        into.records_on = later.records_on;
    into.changes_record_measure = into.changes_record_measure || later.changes_record_measure;
    into.kind_inputs |= later.kind_inputs;
    into.status_commands += later.status_commands;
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

quint64 command_ledger::lines_written() const
{
    QMutexLocker hold(&lock);
    return next_number - 1;
}

quint64 command_ledger::writing(const QStringList &texts, qint64 began_ns)
{
    QMutexLocker hold(&lock);
    const quint64 number = next_number++;
    const line_effects effects = effects_of(texts);
    keep_waiting({written_connection, number, {number, effects}, effects.draws_status_line ? 1 : 0,
                  effects.asks_answer ? 1 : 0});
    keep_recent({written_connection, number, began_ns, texts, true, last_drawing_line});
    if (effects.draws_status_line)
        last_drawing_line = number;
    return number;
}

// Bare queries in a row are one entry. Past the bound the oldest two
// entries of one connection become one: nothing is forgotten, and what is
// told of them only loses sharpness.
void command_ledger::keep_waiting(const waiting_line &line)
{
    if (!waiting.empty()) {
        waiting_line &back = waiting.back();
        const bool asking_run = back.connection == line.connection && back.draws == 0 && line.draws == 0
            && line.asks == 1 && !back.blurred() && back.asks > 0 && back.line.number + 1 == line.first;
        if (asking_run) {
            back.line.number = line.line.number;
            ++back.asks;
            return;
        }
    }
    waiting.push_back(line);
    if (waiting.size() <= size_t(waiting_lines_kept))
        return;
    for (auto older = waiting.begin(); std::next(older) != waiting.end(); ++older) {
        const auto newer = std::next(older);
        if (older->connection != newer->connection)
            continue;
        older->line.number = newer->line.number;
        join_effects(older->line.effects, newer->line.effects);
        older->draws += newer->draws;
        older->asks += newer->asks;
        waiting.erase(newer);
        return;
    }
}

// A write that failed is the newest line written: the link writes one at a
// time.
void command_ledger::write_failed(quint64 number, bool partly_sent)
{
    QMutexLocker hold(&lock);
    const auto recent_line_of = std::find_if(recent.begin(), recent.end(), [&](const recent_line &line) {
        return line.written && line.connection == written_connection && line.number == number;
    });
    waiting_line *back = waiting.empty() ? nullptr : &waiting.back();
    const bool newest = back && back->connection == written_connection && back->line.number == number
        && !back->blurred();
    if (partly_sent || !newest) {
        // The instrument may take the part that went out with the next line,
        // as one line that draws one status line.
        cut_through = std::max(cut_through, number + 1);
        ++doubts;
        return;
    }
    if (back->first == number) {
        waiting.pop_back();
    } else {
        --back->line.number;
        --back->asks;
    }
    if (recent_line_of != recent.end()) {
        recent_line_of->written = false;
        if (last_drawing_line == number)
            last_drawing_line = recent_line_of->drawing_line_before;
    }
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
    forget_told();
    pass_doubt = passed_query = false;
    if (parsed_connection == written_connection) {
        taken = next_number - 1;
        stream_doubt = answer_doubt = false;
        cut_through = 0;
    }
}

void command_ledger::parse_connection(quint64 connection)
{
    QMutexLocker hold(&lock);
    if (connection == parsed_connection)
        return;
    parsed_connection = connection;
    taken = 0;
    stream_doubt = answer_doubt = pass_doubt = passed_query = false;
    cut_through = 0;
    forget_told();
    events_gone = 0;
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
        return w.connection == parsed_connection && w.draws > 0;
    });
}

command_ledger::line_effects command_ledger::waiting_effects() const
{
    line_effects any;
    for (const waiting_line &w : waiting) {
        if (w.connection == parsed_connection && w.draws > 0)
            join_effects(any, w.line.effects);
    }
    return any;
}

command_ledger::pairing command_ledger::status_line(bool success)
{
    QMutexLocker hold(&lock);
    note_event(success ? parsed_event::success : parsed_event::fail);
    return take_status_line(success, false);
}

command_ledger::pairing command_ledger::take_status_line(bool success, bool counting_again)
{
    drop_settled_front();
    if (!status_line_waiting()) {
        if (!counting_again && count_sure()) {
            const QString text = QStringLiteral("a status line came that no command line written drew");
            qWarning().noquote() << text;
            log_warn(text);
        }
        doubt_stream();
        return {std::nullopt, success, false, {}};
    }
    return pair_front(success);
}

bool command_ledger::count_sure() const
{
    return !stream_doubt && !answer_doubt && !pass_doubt && cut_through == 0;
}

// While unsure, the status line may be that of any line waiting that draws
// one: the count runs short, never long.
command_ledger::pairing command_ledger::pair_front(bool success)
{
    const line_effects could_be = waiting_effects();
    auto paired_at = std::find_if(waiting.begin(), waiting.end(), [](const waiting_line &w) { return w.draws > 0; });
    // A query waiting before a later line that draws one: were the status
    // line that line's, this one's and the query's answer were lost.
    if (asking_before_drawing(paired_at))
        answer_doubt = true;
    const bool blurred = paired_at->blurred();
    // Past a query still waiting: its answer was lost, or this status line
    // is one that no line drew and the answer is still to come, the count
    // ahead. It is unsure until an answer shows where it stands; what was
    // surely taken stops before the query.
    const auto passed = std::find_if(waiting.begin(), paired_at, [](const waiting_line &w) { return w.asks > 0; });
    const bool past_query = passed != paired_at;
    if (past_query && !pass_doubt)
        surely_taken = std::min(taken, passed->first - 1);
    pass_doubt = pass_doubt || past_query;
    passed_query = passed_query || past_query;
    pairing paired{paired_at->line, success, count_sure() && !blurred, {}};
    // The bare lines before the line answered were taken before it.
    if (paired_at != waiting.begin()) {
        taken = std::prev(paired_at)->line.number;
        paired_at = waiting.erase(waiting.begin(), paired_at);
    }
    // Joined lines may still have a query to answer after this status line.
    if (--paired_at->draws == 0 && (paired_at->asks == 0 || !blurred)) {
        taken = paired_at->line.number;
        waiting.erase(paired_at);
    } else {
        taken = std::max(taken, paired_at->first - 1);
    }
    if (!paired.sure)
        paired.doubt = could_be;
    // A count that answered every line written lost no status line.
    if (!status_line_waiting()) {
        paired.count_exact = !stream_doubt && cut_through == 0 && !blurred && !pass_doubt;
        stream_doubt = answer_doubt = false;
        if (cut_through < next_number)
            cut_through = 0;
        if (paired.count_exact)
            prove_told_answers(paired.line->number);
    }
    return paired;
}

bool command_ledger::asking_before_drawing(std::deque<waiting_line>::const_iterator from) const
{
    bool asking = false;
    for (auto w = from; w != waiting.cend() && w->connection == parsed_connection; ++w) {
        if (asking && w->draws > 0)
            return true;
        asking = asking || w->asks > 0;
    }
    return false;
}

command_ledger::answer_place command_ledger::answer_came()
{
    QMutexLocker hold(&lock);
    note_event(parsed_event::answer);
    told_answer answer;
    answer.event = events_gone + events.size() - 1;
    const answer_place place = take_answer(answer);
    keep_told(answer);
    return place;
}

command_ledger::answer_place command_ledger::take_answer(told_answer &as_told)
{
    drop_settled_front();
    as_told.written = written_connection == parsed_connection ? next_number - 1 : std::numeric_limits<quint64>::max();
    const auto asking = std::find_if(waiting.begin(), waiting.end(), [this](const waiting_line &w) {
        return w.connection == parsed_connection && w.asks > 0;
    });
    answer_place place{taken, false};
    if (asking == waiting.end())
        as_told.through = taken;
    else
        place = answer_front(asking, as_told);
    if (pass_doubt)
        as_told.surely_through = std::min(place.through, surely_taken);
    return place;
}

// The answer is of the first line waiting that asks one, or of a later one
// where earlier answers were lost: either way every line before that first
// one was taken, and the status lines of those still waiting were lost.
// With no other line waiting to ask, it is that line's, and what the
// stream brings after it comes after that line was read: the count is
// exact. Otherwise, where a line waiting before the last that asks draws a
// status line, the count is in doubt: were the answer that last line's, the
// status lines before it were lost.
command_ledger::answer_place command_ledger::answer_front(std::deque<waiting_line>::iterator asking,
                                                          told_answer &as_told)
{
    int asks_waiting = 0;
    auto last_asking = asking;
    bool drawing_before_last = false;
    bool drawing_since_asking = false;
    for (auto w = asking; w != waiting.end(); ++w) {
        if (w->connection != parsed_connection)
            continue;
        asks_waiting += w->asks;
        if (w->asks > 0) {
            last_asking = w;
            drawing_before_last = drawing_before_last || drawing_since_asking;
        }
        drawing_since_asking = drawing_since_asking || w->draws > 0;
    }
    as_told.first_asking = asking->first;
    as_told.last_asking = last_asking->line.number;
    waiting.erase(waiting.begin(), asking);
    waiting_line &line = waiting.front();
    // After a status line paired past a query, the answer may be that
    // query's, which the count no longer holds: it proves nothing. Nor does
    // any answer while the count may still be ahead: the passed query's
    // answer may have been lost as well, and each later answer then stands
    // a line before the one the count gives.
    const bool unproven = std::exchange(passed_query, false) || pass_doubt;
    answer_place place{line.first - 1, asks_waiting == 1 && !line.blurred() && !unproven, false};
    // The lines before it were all taken; a later line could draw it only
    // past a line whose status line would have come before it.
    place.count_whole = !place.proven && !pass_doubt && !stream_doubt && cut_through == 0 && line.asks == 1 &&
                        !line.blurred();
    taken = std::max(taken, line.first - 1);
    const quint64 answered = line.first;
    const bool bare_queries = line.draws == 0 && !line.blurred();
    --line.asks;
    if (bare_queries) {
        // A bare query answered was taken.
        taken = line.first;
        if (line.asks == 0)
            waiting.pop_front();
        else
            ++line.first;
    } else if (line.draws == 0 && line.asks == 0) {
        taken = line.line.number;
        waiting.pop_front();
    }
    if (place.proven) {
        sure_at_answer(answered);
        as_told.line = answered;
    } else if (drawing_before_last) {
        answer_doubt = true;
    }
    as_told.through = place.through;
    as_told.whole_if_exact = place.count_whole;
    as_told.doubts = doubts;
    return place;
}

// An answer proves the lines up to it: a write cut part way after it may
// still join the next line.
void command_ledger::sure_at_answer(quint64 line)
{
    stream_doubt = answer_doubt = pass_doubt = false;
    if (cut_through < line)
        cut_through = 0;
}

// Where lines written after the answer were counted meanwhile, a status
// line that no line drew may have stood in for one lost before it.
void command_ledger::prove_told_answers(quint64 paired_line)
{
    for (told_answer &answer : told) {
        if (answer.whole_if_exact && answer.doubts == doubts && !answer.line && paired_line <= answer.written)
            answer.line = answer.first_asking;
    }
}

void command_ledger::bytes_lost()
{
    QMutexLocker hold(&lock);
    note_event(parsed_event::lost);
    take_bytes_lost();
}

void command_ledger::take_bytes_lost()
{
    drop_settled_front();
    if (status_line_waiting())
        doubt_stream();
}

void command_ledger::doubt_stream()
{
    stream_doubt = true;
    ++doubts;
}

// Only while answers are kept: a link without sweeps keeps no events.
void command_ledger::note_event(parsed_event::kind_t kind)
{
    if (events.size() >= size_t(parsed_events_kept))
        forget_told();
    if (told.empty() && kind != parsed_event::answer) {
        ++events_gone;
        return;
    }
    events.push_back({kind, written_connection == parsed_connection ? next_number - 1
                                                                    : std::numeric_limits<quint64>::max()});
}

void command_ledger::keep_told(const told_answer &answer)
{
    told.push_back(answer);
    if (told.size() > size_t(told_answers_kept))
        told.pop_front();
    while (events_gone < told.front().event) {
        events.pop_front();
        ++events_gone;
    }
}

void command_ledger::forget_told()
{
    told.clear();
    events_gone += events.size();
    events.clear();
}

// The one answer kept that was told with `through`; none where two were.
template <typename answers>
auto command_ledger::told_with(answers &kept, quint64 through) -> decltype(kept.begin())
{
    const auto with = [through](const told_answer &a) { return a.through == through; };
    const auto found = std::find_if(kept.begin(), kept.end(), with);
    if (found == kept.end() || std::any_of(std::next(found), kept.end(), with))
        return kept.end();
    return found;
}

std::optional<quint64> command_ledger::surely_through(quint64 told_through) const
{
    QMutexLocker hold(&lock);
    const auto answer = told_with(told, told_through);
    return answer == told.end() ? std::nullopt : answer->surely_through;
}

std::optional<quint64> command_ledger::answer_line(quint64 told_through) const
{
    QMutexLocker hold(&lock);
    const auto answer = told_with(told, told_through);
    return answer == told.end() ? std::nullopt : answer->line;
}

void command_ledger::answer_placed(quint64 told_through, quint64 line)
{
    QMutexLocker hold(&lock);
    const auto answer = told_with(told, told_through);
    if (answer == told.end() || answer->line)
        return;
    // Where the count may have been ahead, the answer may be a query's that
    // it had counted taken.
    const bool ahead = answer->surely_through.has_value();
    if (!ahead && answer->first_asking == 0)
        return;
    const quint64 earliest = ahead ? *answer->surely_through + 1 : answer->first_asking;
    const quint64 latest = ahead ? answer->written : answer->last_asking;
    if (line < earliest || line > latest)
        return;
    count_again_from(answer, line);
}

// Every line up to `line` was taken where the answer stood, and the lines
// written after it wait as they did then; the events parsed since are
// counted again on them, the answers after it learning their lines.
void command_ledger::count_again_from(std::deque<told_answer>::iterator answer, quint64 line)
{
    answer->line = line;
    if (parsed_connection != written_connection)
        return;
    // The lines from `line` on, as written: all of them must still be kept.
    const auto from = std::find_if(recent.cbegin(), recent.cend(), [&](const recent_line &r) {
        return r.written && r.connection == parsed_connection && r.number == line;
    });
    if (from == recent.cend())
        return;
    waiting.clear();
    passed_query = false;
    const line_effects answered = effects_of(from->texts);
    taken = answered.draws_status_line ? line - 1 : line;
    if (answered.draws_status_line)
        waiting.push_back({parsed_connection, line, {line, answered}, 1, 0});
    sure_at_answer(line);
    auto next = std::next(from);
    const auto written_by = [&](quint64 written) {
        for (; next != recent.cend() && (!next->written || next->number <= written); ++next) {
            if (!next->written || next->connection != parsed_connection)
                continue;
            const line_effects effects = effects_of(next->texts);
            keep_waiting({parsed_connection, next->number, {next->number, effects},
                          effects.draws_status_line ? 1 : 0, effects.asks_answer ? 1 : 0});
        }
    };
    written_by(answer->written);
    auto later = std::next(answer);
    // The answers after it are proved again as the count comes to them.
    for (auto after = later; after != told.end(); ++after)
        after->whole_if_exact = false;
    for (auto event = events.cbegin() + std::ptrdiff_t(answer->event - events_gone + 1); event != events.cend();
         ++event) {
        written_by(event->written);
        if (event->kind == parsed_event::lost) {
            take_bytes_lost();
        } else if (event->kind != parsed_event::answer) {
            take_status_line(event->kind == parsed_event::success, true);
        } else {
            told_answer again;
            take_answer(again);
            if (later == told.end())
                continue;
            later->first_asking = again.first_asking;
            later->last_asking = again.last_asking;
            later->whole_if_exact = again.whole_if_exact;
            later->doubts = again.doubts;
            // Counted again short of where it was told: the count was
            // ahead when it came.
            later->surely_through = again.surely_through;
            if (again.through < later->through)
                later->surely_through = std::min(again.surely_through.value_or(again.through), again.through);
            if (again.line)
                later->line = again.line;
            ++later;
        }
    }
    written_by(std::numeric_limits<quint64>::max());
}

quint64 command_ledger::lines_taken() const
{
    QMutexLocker hold(&lock);
    return taken;
}

bool command_ledger::sure() const
{
    QMutexLocker hold(&lock);
    return count_sure();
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
    stream_doubt = answer_doubt = pass_doubt = passed_query = false;
    cut_through = 0;
    doubts = 0;
    waiting.clear();
    recent.clear();
    forget_told();
    events_gone = 0;
}
