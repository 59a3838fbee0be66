#pragma once

// The steps end-to-end tests of the tool windows share: the application with
// the simulated instrument's port listed, connected over USB until a tool
// window is built, a box set as the user sets it, and a written file read back.

#include "tests/common/connect_over_usb.h"
#include "tests/sim/sim_test_peer.h"

#include "shell/system_initializations.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>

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

// The tab each pane shows ("Lock_in of 2 tabs"), and the page the main
// window shows: what a failing wait for a tool window says.
inline std::string current_tabs(const main_window &window)
{
    const auto pane = [](const char *name, const QTabWidget *tabs) {
        if (!tabs)
            return std::string(name) + ": none";
        const QString current = tabs->currentIndex() < 0 ? QStringLiteral("no tab") : tabs->tabText(tabs->currentIndex());
        return std::string(name) + ": " + current.toStdString() + " of " + std::to_string(tabs->count()) + " tabs";
    };
    const auto *pages = window.findChild<QStackedWidget *>(QStringLiteral("function_work_space_windows_widget"));
    return pane("upper pane", upper_pane(window)) + ", " + pane("lower pane", lower_pane(window)) +
           (pages ? ", main window page " + std::to_string(pages->currentIndex()) : std::string());
}

// Waits up to wait_ms for the windows the connect opens at its end (the
// Lock_in and Numeric windows) to be docked: a tool opened before that
// would go behind them.
inline bool startup_windows_docked(const main_window &window, int wait_ms)
{
    const auto docked = [&window](int slot) {
        QWidget *tool = window.initializations()->window_table()[slot].data();
        const QTabWidget *upper = upper_pane(window);
        const QTabWidget *lower = lower_pane(window);
        return tool && upper && lower && (upper->indexOf(tool) >= 0 || lower->indexOf(tool) >= 0);
    };
    return QTest::qWaitFor(
        [&] { return docked(display_application_manager::lock_in_slot) && docked(display_application_manager::numeric_slot); },
        wait_ms);
}

// Connects (`connect`: connect_over_usb or connect_over_network) and waits up
// to wait_ms for the display app in the window table's slot to be built and
// for the connect's own windows to be docked; null when the card, the built
// app or those windows did not come, the test then told which wait ran out.
template <typename app_type>
app_type *connected_tool(main_window &window, int slot, int wait_ms,
                         bool (*connect)(const main_window &, int) = connect_over_usb)
{
    if (!connect(window, wait_ms)) {
        ADD_FAILURE() << "no card of the instrument came within " << wait_ms << " ms";
        return nullptr;
    }
    const auto table_app = [&window, slot] {
        return qobject_cast<app_type *>(window.initializations()->window_table()[slot].data());
    };
    app_type *app = nullptr;
    if (!QTest::qWaitFor([&] { return (app = table_app()) != nullptr; }, wait_ms)) {
        ADD_FAILURE() << "the window table holds no tool window of that kind in slot " << slot;
        return nullptr;
    }
    if (!QTest::qWaitFor([&] { return app->is_built(); }, wait_ms)) {
        ADD_FAILURE() << "the connect did not end with the tool window built within " << wait_ms
                      << " ms; the link is in state " << window.initializations()->link_controller()->current_link_state()
                      << " (0 idle, 1 connecting, 3 connected)";
        return nullptr;
    }
    if (!startup_windows_docked(window, wait_ms)) {
        ADD_FAILURE() << "the connect's Lock_in and Numeric windows were not docked within " << wait_ms << " ms; "
                      << current_tabs(window);
        return nullptr;
    }
    return app;
}

// Opens the tool window of that index as the user does from the menu and
// waits up to wait_ms for it to show; false, saying which tabs show, when
// it did not.
inline bool tool_opened(main_window &window, uint index, const QWidget *tool, int wait_ms)
{
    window.initializations()->display_manager()->open_function_window(index);
    if (QTest::qWaitFor([&] { return tool->isVisible(); }, wait_ms))
        return true;
    ADD_FAILURE() << "the tool window " << index << " did not show within " << wait_ms << " ms; "
                  << current_tabs(window);
    return false;
}

// The link descheduled between telling the instrument's description and
// telling the connect's end: it tells the end only `pause_ms` after the
// display app in the window table's slot is built from the description (or
// after a watchdog's 30 s when it never is).
template <typename app_type>
void pause_link_before_connect_end(main_window &window, int slot, int pause_ms)
{
    // The pause comes after the description went to every window: the
    // windows take it from connections made as they are built.
    window.initializations()->build_tool_windows();
    auto built = std::make_shared<std::atomic<bool>>(false);
    auto *watch = new QTimer(&window);
    QObject::connect(watch, &QTimer::timeout, watch, [&window, slot, built, watch] {
        auto *app = qobject_cast<app_type *>(window.initializations()->window_table()[slot].data());
        if (app && app->is_built()) {
            *built = true;
            watch->deleteLater();
        }
    });
    watch->start(1);
    communication_app *link = window.initializations()->link_controller();
    QObject::connect(
        link, &communication_app::communication_app_instrument_info_signal, link,
        [built, pause_ms] {
            QDeadlineTimer watchdog(30000);
            while (!*built && !watchdog.hasExpired())
                QThread::msleep(1);
            QThread::msleep(static_cast<unsigned long>(pause_ms));
        },
        Qt::DirectConnection);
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
