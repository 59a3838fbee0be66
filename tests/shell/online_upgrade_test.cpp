// The online downloader against an HTTP server on loopback inside the test:
// the version text it reports, and what a download leaves in the folder.

#include "shell/online_upgrade.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers each request with the canned bytes for its path and closes the
// connection; an unknown path gets a 404.
class canned_http_server
{
public:
    // Port 0 lets the system choose a free port, which url() reads back, so test processes running
    // side by side do not collide.
    canned_http_server()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // The socket is also the context object, so the connection ends with it. Deletion
                // goes through deleteLater because a socket must not be destroyed inside its own
                // signal.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The path is the key exactly as it appears in the request, percent escapes included. A
    // negative announced_length means the true body size; a larger one makes the transfer break
    // off early, as the connection closes before the promised bytes have come.
    void serve(const QByteArray &path, const QByteArray &status, const QByteArray &body,
               qint64 announced_length = -1)
    {
        const qint64 length = announced_length < 0 ? body.size() : announced_length;
        responses[path] = "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(length)
                          + "\r\nConnection: close\r\n\r\n" + body;
    }

    QUrl url(const QString &path) const
    {
        // The path goes in last on purpose: arg() would take an escape such as %20 in it for a
        // place marker if another arg() followed.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }

    bool listening() const { return server.isListening(); }

private:
    // A request can arrive in pieces, so the bytes are collected per socket until the blank line
    // that ends the headers. Until then nothing is answered.
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // "GET /zero.txt HTTP/1.1" split at the spaces has the path at index 1. value() gives an
        // empty path for a malformed line, which ends in the 404.
        const QByteArray path = request.split(' ').value(1);
        socket->write(responses.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        // Closes only after the written bytes have gone out, so the answer is not cut.
        socket->disconnectFromHost();
        // A later socket may get the same address and must not start with these bytes. The
        // reference taken above is invalid from here on.
        pending.remove(socket);
    }

    QTcpServer server;
    QMap<QByteArray, QByteArray> responses;
    QMap<QTcpSocket *, QByteArray> pending;
};

// The server lives in the test's own thread and answers only while the event loop runs, which here
// happens inside QSignalSpy::wait(). The downloader is declared last and so destroyed first, while
// the folder and the server still exist.
class online_downloader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(http.listening());
        ASSERT_TRUE(folder.isValid());
    }

    // (success, text) of the one finished report.
    QPair<bool, QString> download(const QUrl &url, const QString &path)
    {
        // The spy has to exist before the call, because a refusal may be reported inside it.
        // Waiting is then skipped, as wait() looks only for a new signal and would run into the
        // timeout.
        QSignalSpy finished(&downloader, &online_upgrade::online_download_finished);
        downloader.online_download_software_burn_file(url, path);
        if (finished.isEmpty())
            finished.wait(30000);
        EXPECT_EQ(finished.count(), 1);
        // After a timeout there is no report to read; the count check above has already failed the
        // test.
        if (finished.isEmpty())
            return {};
        return {finished.first().at(0).toBool(), finished.first().at(1).toString()};
    }

    // Hidden files are listed too, so a leftover temporary file cannot go unnoticed.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    canned_http_server http;
    QTemporaryDir folder;
    online_upgrade downloader;
};

TEST_F(online_downloader, version_check_reports_the_trimmed_body_or_error)
{
    http.serve("/version.txt", "200 OK", QByteArray(" \t1.4.2\r\n"));
    // The explicit length, 6 bytes up to the newline, the zero and 7 more, keeps what follows the
    // zero; without it the array would end there. The reported text must stop at the zero and then
    // lose the newline.
    http.serve("/zero.txt", "200 OK", QByteArray("2.0.1\n\0garbage", 14));
    http.serve("/moved.txt", "302 Found", "elsewhere");
    const struct {
        const char *path;
        const char *expected;
    } cases[] = {
        {"/version.txt", "1.4.2"},
        {"/zero.txt", "2.0.1"},
        {"/missing.txt", "error"},
        {"/moved.txt", "error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // A new spy for each row, so first() is the report of this row and not of an earlier one.
        QSignalSpy version(&downloader, &online_upgrade::online_get_software_version_send);
        downloader.check_if_filename_is_latest(QStringLiteral("image.bin"), http.url(QString::fromLatin1(c.path)));
        ASSERT_TRUE(version.wait(30000));
        EXPECT_EQ(version.first().at(0).toString(), QString::fromLatin1(c.expected));
    }
}

TEST_F(online_downloader, download_writes_the_file_and_reports_progress)
{
    const QByteArray image = QByteArray(100000, '\x5a') + "end";
    http.serve("/fw/image%20v2.bin", "200 OK", image);
    QSignalSpy progress(&downloader, &online_upgrade::online_download_progress);
    // Neither level exists yet, so the downloader has to make both.
    const QString target = folder.path() + QStringLiteral("/new/sub");

    const QPair<bool, QString> result = download(http.url(QStringLiteral("/fw/image%20v2.bin")), target);

    EXPECT_TRUE(result.first);
    EXPECT_EQ(result.second, QString());
    // The request keeps %20, while the file on disk gets the decoded name with a space.
    QFile file(target + QStringLiteral("/image v2.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), image);
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("image v2.bin")});
    ASSERT_FALSE(progress.isEmpty());
    // The last report must reach the full 100003 bytes.
    EXPECT_EQ(progress.last().at(0).toLongLong(), image.size());
}

TEST_F(online_downloader, failed_or_partial_download_leaves_no_file_and_keeps_an_older_one)
{
    // Promises 5000 bytes but sends 9, so the connection closes in the middle of the body.
    http.serve("/cut.bin", "200 OK", "only part", 5000);
    http.serve("/gone.bin", "404 Not Found", "no such image");
    http.serve("/moved.bin", "301 Moved Permanently", "see elsewhere");
    {
        // The block closes the file, and so flushes it, before the downloads start. Its name is
        // the one the redirected download would use.
        QFile older(folder.filePath(QStringLiteral("moved.bin")));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older image");
    }
    for (const char *path : {"/cut.bin", "/gone.bin", "/moved.bin"}) {
        SCOPED_TRACE(path);
        const QPair<bool, QString> result = download(http.url(QString::fromLatin1(path)), folder.path());
        EXPECT_FALSE(result.first);
        EXPECT_FALSE(result.second.isEmpty());
    }
    // Only the older file may remain: no cut.bin, no gone.bin and no temporary file from the three
    // failures.
    EXPECT_EQ(files(), QStringList{QStringLiteral("moved.bin")});
    QFile older(folder.filePath(QStringLiteral("moved.bin")));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older image"));
}

TEST_F(online_downloader, refuses_a_name_that_is_empty_or_leaves_the_folder)
{
    // An empty name means the URL must be refused. "%2e%2e" and "%2E" decode to ".." and ".", and
    // "%5C" to a backslash, which is refused outright instead of being cut like a slash.
    const struct {
        const char *path;
        const char *name;
    } cases[] = {
        {"/", ""},
        {"/fw/", ""},
        // Qt cuts a decoded slash as a separator: only the last part counts.
        {"/fw/..%2Fescape.bin", "escape.bin"},
        {"/fw/%2e%2e", ""},
        {"/fw/sub%5Cescape.bin", ""},
        {"/fw/%2E", ""},
        {"/fw/plain.bin", "plain.bin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QUrl url = http.url(QString::fromLatin1(c.path));
        EXPECT_EQ(online_upgrade::download_file_name(url), QString::fromLatin1(c.name));
        // Rows with a usable name check the name function only; a download is tried just for those
        // to be refused.
        if (*c.name)
            continue;
        const QPair<bool, QString> result = download(url, folder.path() + QStringLiteral("/inner"));
        EXPECT_FALSE(result.first);
        EXPECT_EQ(result.second, QStringLiteral("Invalid URL, cannot extract file name: ") + url.toString());
    }
    // The target folder is made even for a refused name, but it stays empty and nothing appears
    // beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("inner")});
    EXPECT_TRUE(QDir(folder.path() + QStringLiteral("/inner")).isEmpty());
}

// A link at the target name would take the image wherever it points: the
// download is refused, and nothing outside the folder is written or made.
TEST_F(online_downloader, a_target_name_that_is_a_link_is_refused)
{
    http.serve("/image.bin", "200 OK", "new image");
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    {
        QFile victim(outside.filePath(QStringLiteral("victim.bin")));
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("not yours");
    }
    const struct {
        const char *name;
        const char *points_to; // in the outside folder
    } cases[] = {
        {"an existing file", "victim.bin"},
        {"a file not there yet", "planted.bin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = folder.filePath(QStringLiteral("image.bin"));
        // Removes the link of the previous row, not the file it points to. In the first row there
        // is nothing to remove, and the result is ignored.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(outside.filePath(QString::fromLatin1(c.points_to)), link));

        const QPair<bool, QString> result = download(http.url(QStringLiteral("/image.bin")), folder.path());

        EXPECT_FALSE(result.first);
        EXPECT_EQ(result.second, QStringLiteral("Failed to open local file: ") + link);
        // The refusal must also leave the link in place, neither deleted nor replaced by a regular
        // file.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        // A dangling link counts as a system entry.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("image.bin")});
    }
    // Opening the dangling link for writing would have created planted.bin here, so victim.bin
    // must be the only entry.
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("victim.bin")});
    QFile victim(outside.filePath(QStringLiteral("victim.bin")));
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("not yours"));
}

TEST_F(online_downloader, download_into_a_folder_that_cannot_be_made_fails_at_once)
{
    // A regular file takes the place of the parent folder, so "taken/sub" cannot be made.
    QFile blocker(folder.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = folder.filePath(QStringLiteral("taken/sub"));

    // The server has no answer set for this path. A download that got as far as a request would
    // meet a 404, not the directory error expected below.
    const QPair<bool, QString> result = download(http.url(QStringLiteral("/image.bin")), target);

    EXPECT_FALSE(result.first);
    EXPECT_EQ(result.second, QStringLiteral("Failed to create directory: ") + target);
}

} // namespace
