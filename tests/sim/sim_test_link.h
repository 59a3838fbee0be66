#pragma once

// A client end of the instrument link for tests: TCP on loopback or the
// pseudo-terminal's slave side.

#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <functional>

class sim_test_link {
public:
    ~sim_test_link();

    bool open_tcp(const QString& address, quint16 port);
    bool open_pty(const QString& path);

    void write(const QByteArray& bytes);
    // Reads whatever arrives within `ms`; stops early once `done` holds for
    // everything read so far.
    QByteArray read_for(int ms, const std::function<bool(const QByteArray&)>& done = {});
    // Writes a line and reads until its answer contains `until`.
    QByteArray ask(const QByteArray& line, const QByteArray& until, int timeout_ms = 60000);
    // True once the peer has closed the link.
    bool closed() const { return closed_; }

private:
    QByteArray read_some(int timeout_ms);

    QTcpSocket socket_;
    int pty_fd_ = -1;
    bool closed_ = false;
};
