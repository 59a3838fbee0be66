#pragma once

// Test double of the link operations: records what reaches the wire, answers
// from a scripted identity, JSON and input queue, and never sleeps. Reads of
// samples can be made to block until interrupted. Safe to use from the link
// threads.

#include "link/link_device_operations.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <optional>

class fake_link_operations : public link_device_operations {
public:
    // Configuration (set before the controller runs).
    QString identity = QStringLiteral("Simulated DA2011 Ver:2.3.1 SN:DA20110001\r");
    QString json;
    // What the next enumeration finds; none: nothing changed.
    std::optional<QList<QStringList>> devices;
    // The lists it hands on as its probes end, before it returns.
    QList<QList<QStringList>> probed_lists;
    // Returned by every read_all / read_limited once `incoming` is empty.
    QString chatter;
    // Called after every write_command with the command text (no "\r").
    std::function<void(const QString &)> on_command;
    // Called after every write_bytes with the total of raw bytes written.
    std::function<void(qint64)> on_bytes;
    std::function<void()> on_connect;
    // Called inside every enumeration with the caller's give-way test.
    std::function<void(const std::function<bool()> &)> on_enumerate;
    // A write that these refuse reaches nothing and reports failure.
    std::function<bool(const QString &)> refuse_command;
    // A write refused sent part of its text.
    bool refused_writes_cut = false;
    std::function<bool(int piece)> refuse_bytes;

    QString connect_and_identify(const QString &device_text, int type) override
    {
        log(QStringLiteral("connect %1 %2").arg(device_text).arg(type));
        if (on_connect)
            on_connect();
        return identity;
    }
    QString read_instrument_json(int) override
    {
        log(QStringLiteral("json"));
        return json;
    }
    bool write_command(const QString &text, int) override
    {
        if (refuse_command && refuse_command(text))
            return false;
        {
            QMutexLocker locker(&lock);
            wire += text.toUtf8() + '\r';
            commands.append(text);
        }
        if (on_command)
            on_command(text);
        return true;
    }
    bool last_write_partly_sent(int) override { return refused_writes_cut; }
    bool write_bytes(const QByteArray &bytes, int) override
    {
        if (refuse_bytes && refuse_bytes(piece_count()))
            return false;
        qint64 total;
        {
            QMutexLocker locker(&lock);
            pieces.append(bytes.size());
            raw_bytes += bytes.size();
            total = raw_bytes;
        }
        if (on_bytes)
            on_bytes(total);
        return true;
    }
    QString read_all(int) override { return take_input(-1); }
    QString read_limited(int limit, int) override { return take_input(limit); }
    bool read_samples(QByteArray &out, int) override
    {
        QMutexLocker locker(&lock);
        ++sample_reads;
        if (block_sample_reads && !interrupted)
            wake.wait(&lock);
        out = samples;
        samples.clear();
        return true;
    }
    void reopen_port(bool synchronous, int) override { log(QStringLiteral("reopen %1").arg(synchronous)); }
    void disconnect_device(int type) override { log(QStringLiteral("disconnect %1").arg(type)); }
    bool link_lost(int) override
    {
        QMutexLocker locker(&lock);
        return lost;
    }
    std::optional<QList<QStringList>> enumerate_devices(
        const std::function<bool()> &give_way,
        const std::function<void(const QList<QStringList> &)> &on_probed) override
    {
        log(QStringLiteral("enumerate"));
        for (const QList<QStringList> &listed : qAsConst(probed_lists))
            on_probed(listed);
        if (on_enumerate)
            on_enumerate(give_way);
        return devices;
    }
    void probe_silent_ports_again() override { log(QStringLiteral("probe silent ports again")); }
    bool pause_ms(int ms) override
    {
        QMutexLocker locker(&lock);
        pauses.append(ms);
        return !interrupted;
    }
    void interrupt_operations() override
    {
        QMutexLocker locker(&lock);
        interrupted = true;
        wake.wakeAll();
    }

    // Input the instrument sends, taken by the next reads.
    void answer(const QString &text)
    {
        QMutexLocker locker(&lock);
        incoming += text;
    }
    void set_lost(bool on)
    {
        QMutexLocker locker(&lock);
        lost = on;
    }
    void set_samples(const QByteArray &bytes)
    {
        QMutexLocker locker(&lock);
        samples = bytes;
    }
    QByteArray take_wire()
    {
        QMutexLocker locker(&lock);
        QByteArray taken = wire;
        wire.clear();
        return taken;
    }
    int piece_count() const
    {
        QMutexLocker locker(&lock);
        return pieces.size();
    }
    QStringList calls() const
    {
        QMutexLocker locker(&lock);
        return call_log;
    }

    // What was written and done; read after the controller ran.
    QStringList commands;
    QList<int> pieces;
    qint64 raw_bytes = 0;
    QList<int> pauses;
    std::atomic<int> sample_reads{0};
    bool block_sample_reads = false;

private:
    void log(const QString &call)
    {
        QMutexLocker locker(&lock);
        call_log.append(call);
    }
    QString take_input(int limit)
    {
        QMutexLocker locker(&lock);
        if (incoming.isEmpty())
            return chatter;
        const QString taken = limit < 0 ? incoming : incoming.left(limit);
        incoming.remove(0, taken.size());
        return taken;
    }

    mutable QMutex lock;
    QWaitCondition wake;
    QByteArray wire;
    QString incoming;
    QByteArray samples;
    QStringList call_log;
    bool lost = false;
    bool interrupted = false;
};
