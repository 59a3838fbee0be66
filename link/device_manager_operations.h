#pragma once

// The link controller's operations carried out by the device manager, with
// an interruptible pause beside them.

#include "link/link_device_operations.h"

#include <QMutex>
#include <QPointer>
#include <QWaitCondition>

class communication_device_manager;

class device_manager_operations : public link_device_operations {
public:
    explicit device_manager_operations(communication_device_manager *manager);

    QString connect_and_identify(const QString &device_text, int type) override;
    QString read_instrument_json(int type) override;
    bool write_command(const QString &text, int type) override;
    bool last_write_partly_sent(int type) override;
    bool write_bytes(const QByteArray &bytes, int type) override;
    QString read_all(int type) override;
    QString read_limited(int limit, int type) override;
    bool read_samples(QByteArray &out, int type) override;
    void reopen_port(bool synchronous, int type) override;
    void disconnect_device(int type) override;
    bool link_lost(int type) override;
    std::optional<QList<QStringList>> enumerate_devices(
        const std::function<bool()> &give_way,
        const std::function<void(const QList<QStringList> &)> &on_probed) override;
    void probe_silent_ports_again() override;
    bool pause_ms(int ms) override;
    void interrupt_operations() override;

private:
    // Gone only once the controller is being destroyed, after the link
    // threads have stopped.
    QPointer<communication_device_manager> manager;
    QMutex pause_lock;
    QWaitCondition pause_wake;
    bool interrupted = false;
};
