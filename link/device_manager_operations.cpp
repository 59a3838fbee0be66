/*
 * Forwards the link operations to the device manager and adds a pause that another thread can cut
 * short. Once the manager is destroyed its guarded pointer reads null, and calls return an empty
 * string, false or no value, or do nothing. An interrupt ends the pauses first and is then passed
 * on to the manager.
 */
#include "link/device_manager_operations.h"

#include "link/communication_device_manager.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

device_manager_operations::device_manager_operations(communication_device_manager *manager)
    : manager(manager)
{
}

QString device_manager_operations::connect_and_identify(const QString &device_text, int type)
{
    return manager ? manager->connect_and_identify(device_text, type) : QString();
}

QString device_manager_operations::read_instrument_json(int type)
{
    return manager ? manager->read_instrument_json(type) : QString();
}

bool device_manager_operations::write_command(const QString &text, int type)
{
    return manager && manager->write_command(text, type);
}

bool device_manager_operations::last_write_partly_sent(int type)
{
    return manager && manager->last_write_partly_sent(type);
}

bool device_manager_operations::write_bytes(const QByteArray &bytes, int type)
{
    return manager && manager->write_bytes(bytes, type);
}

QString device_manager_operations::read_all(int type)
{
    return manager ? manager->read_all(type) : QString();
}

QString device_manager_operations::read_limited(int limit, int type)
{
    return manager ? manager->read_limited(limit, type) : QString();
}

bool device_manager_operations::read_samples(QByteArray &out, int type)
{
    return manager && manager->read_samples(out, type);
}

void device_manager_operations::reopen_port(bool synchronous, int type)
{
    if (manager)
        manager->reopen_port(synchronous, type);
}

void device_manager_operations::disconnect_device(int type)
{
    if (manager)
        manager->disconnect_device(type);
}

bool device_manager_operations::link_lost(int type)
{
    return manager && manager->link_lost(type);
}

std::optional<QList<QStringList>> device_manager_operations::enumerate_devices(
    const std::function<bool()> &give_way, const std::function<void(const QList<QStringList> &)> &on_probed)
{
    // Without a manager there is no list at all, which a caller can tell from an empty one.
    return manager ? manager->enumerate_devices(give_way, on_probed) : std::nullopt;
}

void device_manager_operations::probe_silent_ports_again()
{
    if (manager)
        manager->probe_silent_ports_again();
}

bool device_manager_operations::pause_ms(int ms)
{
    QMutexLocker locker(&pause_lock);
    const QDeadlineTimer deadline(qMax(0, ms));
    // Waiting releases the lock, so an interrupt can get in. A wake-up without cause goes back to
    // waiting for the same deadline, so the total does not grow.
    while (!interrupted && !deadline.hasExpired())
        pause_wake.wait(&pause_lock, deadline);
    // False means interrupted, even if the time had also run out. Nothing here clears the flag, so
    // later pauses return false at once.
    return !interrupted;
}

void device_manager_operations::interrupt_operations()
{
    {
        // Setting the flag under the lock keeps a pause from missing the wake-up between its test
        // and its wait.
        QMutexLocker locker(&pause_lock);
        interrupted = true;
    }
    pause_wake.wakeAll();
    if (manager)
        manager->interrupt_operations();
}
