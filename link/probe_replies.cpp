#include "link/probe_replies.h"

#include <algorithm>

void probe_replies::begin_enumeration(const QStringList &listed)
{
    QStringList names = listed;
    std::sort(names.begin(), names.end());
    const bool set_changed = names != last_listed;
    last_listed = names;
    for (probed &entry : known) {
        if (set_changed)
            entry.misses = entry.wait = 0;
        else if (entry.wait > 0)
            --entry.wait;
    }
}

bool probe_replies::due(const QString &name, const QByteArray &answer) const
{
    const auto found = known.constFind(name);
    if (found == known.constEnd() || found->answer != answer)
        return true;
    return found->reply.isEmpty() && found->misses < unanswered_probe_limit && found->wait == 0;
}

void probe_replies::note(const QString &name, const QByteArray &answer, const QString &reply)
{
    const auto found = known.constFind(name);
    const int misses_before = found != known.constEnd() && found->answer == answer ? found->misses : 0;
    const int misses = reply.isEmpty() ? misses_before + 1 : 0;
    // Waits of 1, 2, 4 and 8 enumerations: the next one, then 1, 3 and 7 skipped.
    known.insert(name, {answer, reply, misses, misses > 0 ? 1 << (misses - 1) : 0});
}

void probe_replies::note_passed_over(const QString &name)
{
    const probed entry = known.value(name);
    known.insert(name, {QByteArray(), QString(), entry.misses, 1});
}

std::optional<QString> probe_replies::reply(const QString &name, const QByteArray &answer) const
{
    const auto found = known.constFind(name);
    if (found == known.constEnd() || found->answer != answer)
        return std::nullopt;
    return found->reply;
}

void probe_replies::keep_only(const QStringList &listed)
{
    QHash<QString, probed> kept;
    for (const QString &name : listed) {
        const auto found = known.constFind(name);
        if (found != known.constEnd())
            kept.insert(name, *found);
    }
    known = kept;
}
