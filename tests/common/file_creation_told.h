#pragma once

// A window asked to create a file in a read_only_folder or in a working
// folder that has been deleted: what the application logs, and the warning
// box it shows over the window.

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

// Runs `create` in a working folder at `path` that is deleted first, as a
// folder removed while the program works in it; the working directory is
// back afterwards. False, with nothing run, when the folder could not be
// made, entered or removed.
inline bool creating_in_a_deleted_folder(const QString &path, const std::function<void()> &create)
{
    const QString working = QDir::currentPath();
    if (!QDir().mkdir(path) || !QDir::setCurrent(path))
        return false;
    const bool removed = QDir().rmdir(path);
    if (removed)
        create();
    QDir::setCurrent(working);
    return removed;
}

// The file's name in a message: `prefix`, then the time stamp and ".csv", in
// the folder; as a pattern.
inline QString created_file_pattern(const QString &folder, const QString &prefix)
{
    return QRegularExpression::escape(folder + "/" + prefix) + "\\d{8}_\\d{6}\\.csv";
}

// The window's warning box, titled `title`, says that the file in `folder`
// could not be created, for the system's `reason`, then `outcome`. The box
// is closed afterwards.
inline void expect_creation_failure_box(const QWidget *window, const QString &folder, const QString &reason,
                                        const QString &title, const QString &prefix, const QString &outcome)
{
    auto *box = window->findChild<QMessageBox *>(QStringLiteral("write_failure_box"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->windowTitle(), title);
    const QRegularExpression told(QRegularExpression::anchoredPattern(
        "The file " + created_file_pattern(folder, prefix) +
        QRegularExpression::escape(" could not be created (" + reason + "), " + outcome)));
    EXPECT_TRUE(told.match(box->text()).hasMatch()) << box->text().toStdString();
    box->close();
}

// The box as above for a read_only_folder, and the log names the same file
// and reason.
inline void expect_creation_failure_told(const QWidget *window, const read_only_folder &folder, const QString &title,
                                         const QString &prefix, const QString &outcome, const QString &logged)
{
    expect_creation_failure_box(window, folder.path(), folder.reason(), title, prefix, outcome);
    EXPECT_TRUE(QRegularExpression(created_file_pattern(folder.path(), prefix) +
                                   QRegularExpression::escape(" could not be created: " + folder.reason()))
                    .match(logged)
                    .hasMatch())
        << logged.toStdString();
}
