#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Fetches a firmware version text and downloads a firmware image over HTTP.
// The endpoints are the caller's: both come in as slot arguments. A download
// is written beside its target under a temporary name and takes the target
// name only once every byte has arrived, so a failed or cut-short download
// leaves no file and never touches an image already there. A target name
// that is a symbolic link is refused, so nothing is written outside the folder.
class online_upgrade : public QObject
{
    Q_OBJECT

public:
    explicit online_upgrade(QObject *parent = nullptr);

    // The last path component of the URL, fully decoded; empty when that is
    // not a plain file name inside the target folder (empty, ".", "..", or
    // holding a path separator once decoded).
    static QString download_file_name(const QUrl &url);

signals:
    // The trimmed version text, or "error".
    void online_get_software_version_send(QString versionData);
    void online_get_software_burn_file_send(QByteArray fileData);
    void online_download_progress(qlonglong bytesReceived, qlonglong bytesTotal);
    void online_download_finished(bool success, QString errorMsg = QString());
    void filename_version_check_result(bool isLatest, QString onlineVersion, QString localVersion);

public slots:
    void check_if_filename_is_latest(QString filename, QUrl versionUrl);
    void online_download_software_burn_file(QUrl url, QString localPath);

private slots:
    void version_received(const QString &version);

private:
    QNetworkAccessManager *network_manager;
    QString pending_file_name;
};
