#pragma once

// A window asked to create a file in a read_only_folder: what the
// application logs, and the warning box it shows over the window.

#include "model/app_log.h"
#include "tests/common/read_only_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QString>

#include <functional>

// Runs `create` with the folder as the working directory, where the
// application creates its files and its log; the log as it then reads.
inline QString log_after_creating_in(const read_only_folder &folder, const std::function<void()> &create)
{
    const QString working = QDir::currentPath();
    if (!QDir::setCurrent(folder.path())) {
        ADD_FAILURE() << "cannot work in " << folder.path().toStdString();
        return QString();
    }
    create();
    QFile log(app_log_file_path());
    const bool opened = log.open(QIODevice::ReadOnly);
    EXPECT_TRUE(opened) << "no log in " << folder.path().toStdString();
    const QString logged = opened ? QString::fromUtf8(log.readAll()) : QString();
    QDir::setCurrent(working);
    return logged;
}

// The window's warning box, titled `title`, says that the file (`prefix`,
// then the time stamp and ".csv", in the folder) could not be created, for
// the system's reason, then `outcome`; the log names the same file and
// reason. The box is closed afterwards.
inline void expect_creation_failure_told(const QWidget *window, const read_only_folder &folder, const QString &title,
                                         const QString &prefix, const QString &outcome, const QString &logged)
{
    auto *box = window->findChild<QMessageBox *>(QStringLiteral("write_failure_box"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->windowTitle(), title);
    const QString file = QRegularExpression::escape(folder.path() + "/" + prefix) + "\\d{8}_\\d{6}\\.csv";
    const QRegularExpression told(QRegularExpression::anchoredPattern(
        "The file " + file +
        QRegularExpression::escape(" could not be created (" + folder.reason() + "), " + outcome)));
    EXPECT_TRUE(told.match(box->text()).hasMatch()) << box->text().toStdString();
    EXPECT_TRUE(QRegularExpression(file + QRegularExpression::escape(" could not be created: " + folder.reason()))
                    .match(logged)
                    .hasMatch())
        << logged.toStdString();
    box->close();
}
