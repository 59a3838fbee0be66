#pragma once

// What the identity probes of one link found: for each listed port or
// address, its reply and the discovery answer it was probed under (none for
// a serial port). A reply stands until that answer changes or the name
// leaves the list. A name that gave no reply is probed again a few times,
// at the next enumeration and then after growing waits: an instrument that
// answered too late (a loaded machine, a busy instrument) is still listed
// within seconds, while a device that is no instrument is left alone once
// its probes are spent. A change of the set of listed names, or of the
// name's discovery answer, gives the probes back.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class probe_replies {
public:
    // Probes of a name that never answered: the first, then one at the next
    // enumeration and the rest after 1, 3 and 7 skipped enumerations.
    static constexpr int unanswered_probe_limit = 5;

    // An enumeration starts with `listed` names.
    void begin_enumeration(const QStringList &listed);
    // True when `name`, which answered discovery with `answer`, is to be
    // probed now.
    bool due(const QString &name, const QByteArray &answer = QByteArray()) const;
    void note(const QString &name, const QByteArray &answer, const QString &reply);
    // `name` was passed over unprobed (another program holds it): it is
    // listed without a reply and due again at the next enumeration, its
    // probes not spent.
    void note_passed_over(const QString &name);
    // The reply of the probe of `name` under `answer`, if one was made.
    std::optional<QString> reply(const QString &name, const QByteArray &answer = QByteArray()) const;
    // Forgets every name that is not listed.
    void keep_only(const QStringList &listed);

private:
    struct probed {
        QByteArray answer;
        QString reply;
        // Probes made without a reply, and enumerations to wait before the next.
        int misses = 0;
        int wait = 0;
    };

    QHash<QString, probed> known;
    QStringList last_listed;
};
