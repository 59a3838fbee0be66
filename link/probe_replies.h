#pragma once

// What the identity probes of one link found: for each listed port or
// address, its reply and the discovery answer it was probed under (none for
// a serial port). A reply stands until that answer changes or the name
// leaves the list. A probe that got no reply is made again at each later
// enumeration, once per enumeration: an instrument that answered too late
// (a loaded machine, a busy instrument) would otherwise stay nameless until
// it is plugged in again.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class probe_replies {
public:
    // An enumeration starts: nothing is probed in it yet.
    void begin_enumeration();
    // True when `name`, which answered discovery with `answer`, is to be
    // probed now.
    bool due(const QString &name, const QByteArray &answer = QByteArray()) const;
    void note(const QString &name, const QByteArray &answer, const QString &reply);
    // The reply of the probe of `name` under `answer`, if one was made.
    std::optional<QString> reply(const QString &name, const QByteArray &answer = QByteArray()) const;
    // Forgets every name that is not listed.
    void keep_only(const QStringList &listed);

private:
    struct probed {
        QByteArray answer;
        QString reply;
    };

    QHash<QString, probed> known;
    QSet<QString> probed_now;
};
