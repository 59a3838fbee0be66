/*
 * Swaps in a process-wide Qt message handler on construction and puts the former one back on
 * destruction, while the handler and the static counters share one static list guarded by one
 * static mutex.
 */
#pragma once

// Collects the Qt debug and warning messages written while it lives.

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class message_capture {
public:
    message_capture() { previous = qInstallMessageHandler(&message_capture::handle); }
    ~message_capture()
    {
        // Restored before the list is cleared, so messages logged from here on go to the former
        // handler and leave no lines for a later capture.
        qInstallMessageHandler(previous);
        QMutexLocker locker(&lock());
        lines().clear();
    }

    // Messages equal to `text`.
    static int count(const QString &text)
    {
        QMutexLocker locker(&lock());
        return int(lines().count(text));
    }
    static int count_starting_with(const QString &prefix)
    {
        QMutexLocker locker(&lock());
        int n = 0;
        for (const QString &line : qAsConst(lines()))
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker locker(&lock());
        lines().append(text);
    }
    static QMutex &lock()
    {
        static QMutex mutex;
        return mutex;
    }
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }

    QtMessageHandler previous = nullptr;
};
