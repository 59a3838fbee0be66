// End to end: the simulated instrument floods the link while the Plotter
// sits in a hidden tab and the GUI thread stalls now and then, as on a busy
// machine. The records the Plotter's intake drops light the COM light, and
// the bursts of a steady overload are one episode: the light turns red once
// and grey once, and the Plotter's loss is logged once.

#include "tools/plotter/plotter_display_app.h"

#include "model/app_log.h"
#include "shell/display_application_manager.h"
#include "tests/common/loss_quiet_span.h"
#include "tests/common/sim_tool_window.h"
#include "tests/shell/loopback_link.h"
#include "tools/status_bar/monitor_display_app.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

constexpr int wait_ms = 30000;
constexpr int plotter_window_index = 3; // open_function_window's index of "Plotter"
constexpr int bursts = 3;
constexpr int stall_ms = 1500;
// Longer than the clean reads that used to end an episode.
constexpr int between_bursts_ms = 2500;

const QString red = QStringLiteral("rgb(230, 30, 30)");

// The COM light's changes, as a user watching it sees them.
class com_light_watch {
public:
    explicit com_light_watch(QWidget *light)
        : light(light)
    {
        QObject::connect(&poll, &QTimer::timeout, [this] { look(); });
        poll.start(20);
    }
    bool lit() const { return light->styleSheet().contains(red); }
    int turned_red = 0;
    int turned_off = 0;

private:
    void look()
    {
        const bool now = lit();
        if (now != was_lit)
            ++(now ? turned_red : turned_off);
        was_lit = now;
    }
    QWidget *light;
    QTimer poll;
    bool was_lit = false;
};

int log_lines_after(qint64 offset, const QByteArray &text)
{
    QFile log(app_log_file_path());
    if (!log.open(QIODevice::ReadOnly) || !log.seek(offset))
        return 0;
    return log.readAll().count(text);
}

TEST(data_loss_sim, a_flood_with_a_hidden_plotter_lights_the_com_light_once_per_episode)
{
    keep_link_on_loopback();
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011")));
    auto window = shown_main_window_listing(da2011);
    system_initializations *init = window->initializations();
    auto *plotter = connected_tool<plotter_display_app>(*window, display_application_manager::plotter_slot, wait_ms);
    ASSERT_NE(plotter, nullptr);
    init->display_manager()->open_function_window(plotter_window_index);

    // Another window in front of the Plotter's tab.
    QTabWidget *pane = nullptr;
    for (QTabWidget *candidate : {upper_pane(*window), lower_pane(*window)})
        for (int tab = 0; candidate && tab < candidate->count(); ++tab)
            if (candidate->widget(tab) == plotter || candidate->widget(tab)->isAncestorOf(plotter))
                pane = candidate;
    ASSERT_NE(pane, nullptr);
    ASSERT_GT(pane->count(), 1);
    pane->setCurrentIndex(pane->currentIndex() == 0 ? 1 : 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plotter->isVisible(); }, wait_ms));

    auto *light = init->status_bar()->findChild<QWidget *>(QStringLiteral("com_status_widget"));
    ASSERT_NE(light, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return plotter->intake().taken() > 0; }, wait_ms));
    QTest::qWait(1000);
    ASSERT_FALSE(light->styleSheet().contains(red));
    QFile log(app_log_file_path());
    const qint64 log_start = log.exists() ? log.size() : 0;
    com_light_watch watch(light);

    ASSERT_TRUE(da2011.control(QStringLiteral("flood on")));
    for (int burst = 0; burst < bursts; ++burst) {
        QTest::qWait(between_bursts_ms);
        QThread::msleep(stall_ms); // the GUI thread serves nothing meanwhile
    }
    QTest::qWait(between_bursts_ms);
    ASSERT_TRUE(da2011.control(QStringLiteral("flood off")));
    EXPECT_GT(plotter->intake().dropped(), 0);
    EXPECT_TRUE(watch.lit());
    EXPECT_EQ(watch.turned_red, 1);
    EXPECT_EQ(watch.turned_off, 0);
    EXPECT_EQ(log_lines_after(log_start, "plotter window fell behind the data stream"), 1);

    // Once nothing is dropped any more, the light goes out, once.
    const loss_quiet_span short_quiet(500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch.lit(); }, wait_ms));
    QTest::qWait(1000);
    EXPECT_EQ(watch.turned_red, 1);
    EXPECT_EQ(watch.turned_off, 1);
}

} // namespace
