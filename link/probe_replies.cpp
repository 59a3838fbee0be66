#include "link/probe_replies.h"

void probe_replies::begin_enumeration()
{
    probed_now.clear();
}

bool probe_replies::due(const QString &name, const QByteArray &answer) const
{
    const auto found = known.constFind(name);
    if (found == known.constEnd() || found->answer != answer)
        return true;
    return found->reply.isEmpty() && !probed_now.contains(name);
}

void probe_replies::note(const QString &name, const QByteArray &answer, const QString &reply)
{
    known.insert(name, {answer, reply});
    probed_now.insert(name);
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
