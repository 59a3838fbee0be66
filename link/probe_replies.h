#pragma once

// What the identity probes of one link found: for each port or address, its
// reply and the discovery answer it was probed under (none for a serial
// port). A port is known by its name and what it reports of the device
// behind it (usb_driver::port_identity), an address by itself. A reply
// stands while the port stays listed and its answer stays the same. One
// that gave no reply is probed again a few times, at the next enumeration
// and then after growing waits: an instrument that answered too late (a
// loaded machine, a busy instrument) is still listed within seconds, while
// a device that is no instrument is left alone once its probes are spent.
// The count belongs to the device, not to the list: one that leaves and
// comes back within about a minute keeps what it had used (a board that
// resets when a probe drops its DTR and enumerates again would otherwise be
// probed at every return), and a change of the list gives probes only to
// what is new, another device on a name that was used included. A changed
// discovery answer is another instrument at that address: its probes start
// anew. A user who asks for the list gives each silent one a probe more.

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
    // A name unlisted for this many enumerations in a row (about a minute
    // on an idle link) is forgotten: when it comes back it is new.
    static constexpr int away_limit = 60;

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
    // Each one listed without a reply is due at the next enumeration, with
    // at least one probe left (the user asked for the list: an instrument
    // that booted after its port's probes were spent is found).
    void allow_one_more_probe();
    // The reply of the probe of `name` under `answer`, if one was made.
    std::optional<QString> reply(const QString &name, const QByteArray &answer = QByteArray()) const;

private:
    struct probed {
        QByteArray answer;
        QString reply;
        // Probes made without a reply, and enumerations to wait before the next.
        int misses = 0;
        int wait = 0;
        // Enumerations in a row that did not list it.
        int away = 0;
    };

    QHash<QString, probed> known;
};
