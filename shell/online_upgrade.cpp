#include "shell/online_upgrade.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <memory>

namespace {

// An empty text when the reply ended well; otherwise why it did not. A reply
// that Qt reports as fine can still be a redirect or an error page, and a
// body shorter than its announced length is a cut-off transfer.
QString reply_failure(QNetworkReply *reply, qint64 received)
{
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300))
        return QStringLiteral("HTTP status %1").arg(status.toInt());
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && received >= 0 && length.toLongLong() != received)
        return QStringLiteral("Download incomplete: %1 of %2 bytes").arg(received).arg(length.toLongLong());
    return QString();
}

} // namespace

online_upgrade::online_upgrade(QObject *parent)
    : QObject(parent), network_manager(new QNetworkAccessManager(this))
{
    connect(this, &online_upgrade::online_get_software_version_send, this, &online_upgrade::version_received);
    qDebug() << "Online upgrade initialized with QNetworkAccessManager.";
}

QString online_upgrade::download_file_name(const QUrl &url)
{
    const QString name = url.fileName(QUrl::FullyDecoded);
    // Decoding can bring back "/" (%2F) or "\" (%5C); either would let the
    // URL choose a path outside the target folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QString();
    return name;
}

void online_upgrade::check_if_filename_is_latest(QString filename, QUrl versionUrl)
{
    pending_file_name = filename;
    if (!network_manager) {
        emit online_get_software_version_send(QStringLiteral("error: Network manager not initialized"));
        return;
    }
    QNetworkReply *reply = network_manager->get(QNetworkRequest(versionUrl));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const QByteArray body = reply->readAll();
        if (!reply_failure(reply, -1).isEmpty()) {
            emit online_get_software_version_send(QStringLiteral("error"));
        } else {
            const int end = body.indexOf('\0');
            emit online_get_software_version_send(QString::fromUtf8(end < 0 ? body : body.left(end)).trimmed());
        }
        reply->deleteLater();
    });
}

void online_upgrade::version_received(const QString &)
{
    if (!pending_file_name.isEmpty())
        pending_file_name.clear();
}

void online_upgrade::online_download_software_burn_file(QUrl url, QString localPath)
{
    if (!QDir().mkpath(localPath)) {
        emit online_download_finished(false, QStringLiteral("Failed to create directory: ") + localPath);
        return;
    }
    const QString name = download_file_name(url);
    if (name.isEmpty()) {
        emit online_download_finished(false, QStringLiteral("Invalid URL, cannot extract file name: ") + url.toString());
        return;
    }
    const QString path = QDir(localPath).filePath(name);
    // The bytes go to a temporary file beside the target, renamed over it
    // only when the whole image has arrived. A save file writes through a
    // link at the target name, wherever it points: such a target is refused.
    auto *file = new QSaveFile(path, this);
    if (QFileInfo(path).isSymLink() || !file->open(QIODevice::WriteOnly)) {
        emit online_download_finished(false, QStringLiteral("Failed to open local file: ") + path);
        delete file;
        return;
    }
    QNetworkReply *reply = network_manager->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::downloadProgress, this, &online_upgrade::online_download_progress);
    auto received = std::make_shared<qint64>(0);
    // A byte that does not reach the disk fails the commit.
    const auto append = [reply, file, received] {
        const QByteArray bytes = reply->readAll();
        if (file->write(bytes) == bytes.size())
            *received += bytes.size();
        else
            file->cancelWriting();
    };
    connect(reply, &QNetworkReply::readyRead, this, append);
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, received, append] {
        append();
        QString error = reply_failure(reply, *received);
        if (error.isEmpty() && !file->commit())
            error = file->errorString();
        // An uncommitted save file removes its temporary file when deleted.
        delete file;
        reply->deleteLater();
        emit online_download_finished(error.isEmpty(), error);
    });
}
