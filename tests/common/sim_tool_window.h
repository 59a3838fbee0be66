#pragma once

// The steps end-to-end tests of the tool windows share: the application with
// the simulated instrument's port listed, connected over USB until a tool
// window is built, a box set as the user sets it, and a written file read back.

#include "tests/common/connect_over_usb.h"
#include "tests/sim/sim_test_peer.h"

#include "shell/system_initializations.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <memory>

// The main window, shown, with the instrument's port on the USB list.
inline std::unique_ptr<main_window> shown_main_window_listing(const sim_test_peer &instrument)
{
    auto window = main_window_listing(instrument.pty_path);
    window->show();
    return window;
}

// Waits up to wait_ms for the slide that brings the tool-window area in over
// the instrument page to end. The area stands at (0, 0) before the slide
// starts too, so the end is the snapshot of the old page having left.
inline bool tool_window_area_slid_in(const main_window &window, int wait_ms)
{
    auto *area = window.findChild<QWidget *>(QStringLiteral("lock_in_functon_framework"));
    auto *snapshot = window.findChild<QWidget *>(QStringLiteral("page_snapshot_label"));
    return area && snapshot && QTest::qWaitFor([&] {
        return area->pos() == QPoint(0, 0) && snapshot->geometry().right() < 0;
    }, wait_ms);
}

// Connects over USB and waits up to wait_ms for the display app in the window
// table's slot to be built; null when the card or the built app did not come,
// the test then told which wait ran out.
template <typename app_type>
app_type *connected_tool(main_window &window, int slot, int wait_ms)
{
    if (!connect_over_usb(window, wait_ms)) {
        ADD_FAILURE() << "no card of the instrument on USB came within " << wait_ms << " ms";
        return nullptr;
    }
    auto *app = qobject_cast<app_type *>(window.initializations()->window_table()[slot].data());
    if (!app) {
        ADD_FAILURE() << "the window table holds no tool window of that kind in slot " << slot;
        return nullptr;
    }
    if (!QTest::qWaitFor([&] { return app->is_built(); }, wait_ms)) {
        ADD_FAILURE() << "the connect did not end with the tool window built within " << wait_ms
                      << " ms; the link is in state " << window.initializations()->link_controller()->current_link_state()
                      << " (0 idle, 1 connecting, 3 connected)";
        return nullptr;
    }
    return app;
}

// Selects the box's row of that text, as a user picks it.
inline void choose(QComboBox *box, const QString &text)
{
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    box->setCurrentIndex(row);
}

// The file's non-empty lines once it holds `count` of them, waiting up to
// wait_ms; what it held last when it never did.
inline QStringList file_lines_once(const QString &path, int count, int wait_ms)
{
    QStringList lines;
    (void)QTest::qWaitFor(
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return lines.size() == count;
        },
        wait_ms);
    return lines;
}
