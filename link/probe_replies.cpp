/*
 * Keeps, for each name, the last probe's outcome and decides when a silent one is probed again.
 * Waits are counted in enumerations, so begin_enumeration comes before the due calls of each
 * round, and note or note_passed_over then records what came of it.
 */
#include "link/probe_replies.h"

#include <QSet>

void probe_replies::begin_enumeration(const QStringList &listed)
{
    const QSet<QString> names(listed.cbegin(), listed.cend());
    for (auto entry = known.begin(); entry != known.end();) {
        if (!names.contains(entry.key())) {
            // An entry survives 60 absences in a row and is erased at the 61st.
            if (++entry->away > away_limit) {
                entry = known.erase(entry);
                continue;
            }
        } else if (entry->away > 0) {
            // Back again: what answered may be another instrument now, so its
            // reply is asked for once more; the probes used stay used.
            entry->away = 0;
            entry->reply.clear();
        }
        // The wait also runs down while the name is unlisted. A wait of 1 reaches 0 here, so the
        // name is due in this same enumeration.
        if (entry->wait > 0)
            --entry->wait;
        ++entry;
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
    known.insert(name, {answer, reply, misses, misses > 0 ? 1 << (misses - 1) : 0, 0});
}

void probe_replies::note_passed_over(const QString &name)
{
    // An unknown name yields a default entry, so its misses start at 0.
    const probed entry = known.value(name);
    known.insert(name, {QByteArray(), QString(), entry.misses, 1, 0});
}

void probe_replies::allow_one_more_probe()
{
    for (probed &entry : known) {
        if (entry.reply.isEmpty()) {
            // A spent count of 5 drops to 4, leaving one probe; a count of 2 stays.
            entry.misses = qMin(entry.misses, unanswered_probe_limit - 1);
            entry.wait = 0;
        }
    }
}

// No value means nothing is recorded under this answer; an empty string means the name is recorded
// without a reply.
std::optional<QString> probe_replies::reply(const QString &name, const QByteArray &answer) const
{
    const auto found = known.constFind(name);
    if (found == known.constEnd() || found->answer != answer)
        return std::nullopt;
    return found->reply;
}
