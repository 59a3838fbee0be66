#include "model/loss_episode.h"

#include "model/data_loss_watch.h"
#include "tests/common/loss_quiet_span.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

namespace {

// A script of reads ('r') and drops ('d', one item each): how many episodes
// it reports and whether one is still open at its end.
struct episode_case {
    const char *name;
    std::string script;
    int reported;
    bool open_at_end;
};

TEST(loss_episode_test, an_episode_is_reported_once_and_ends_after_clean_reads)
{
    const loss_quiet_span no_quiet(0);
    const std::vector<episode_case> cases = {
        {"nothing dropped", "rrrr", 0, false},
        {"one drop", "d", 1, true},
        {"drops between every read of a steady overload", "drdrdrdrdrdrdrdrdrdrdrdr", 1, true},
        {"drops with short pauses between", "drrrdrrrdrr", 1, true},
        {"three clean reads end it", "drrrr", 1, false},
        {"a drop after the end starts a second", "drrrrdr", 2, true},
        {"the read right after a drop is not clean", "drrrd", 1, true},
    };
    for (const episode_case &c : cases) {
        loss_episode episode(3);
        int reported = 0;
        int ended = 0;
        for (const char step : c.script) {
            if (step == 'd')
                reported += episode.note_drop(1) ? 1 : 0;
            else
                ended += episode.note_read() ? 1 : 0;
        }
        EXPECT_EQ(reported, c.reported) << c.name;
        EXPECT_EQ(ended, c.reported - (c.open_at_end ? 1 : 0)) << c.name;
        EXPECT_EQ(episode.episodes(), c.reported) << c.name;
        EXPECT_EQ(episode.active(), c.open_at_end) << c.name;
    }
}

TEST(loss_episode_test, counts_every_dropped_item_and_ignores_empty_drops)
{
    loss_episode episode(2);
    EXPECT_FALSE(episode.note_drop(0));
    EXPECT_FALSE(episode.active());
    EXPECT_TRUE(episode.note_drop(5));
    EXPECT_FALSE(episode.note_drop(7));
    EXPECT_EQ(episode.dropped_total(), 12);
}

// A steady overload drops in bursts with runs of clean reads between: one
// episode, however long the runs, until nothing was dropped for the quiet
// span; then the next drop starts another.
TEST(loss_episode_test, clean_runs_within_the_quiet_span_do_not_end_the_episode)
{
    constexpr int quiet_ms = 300;
    const loss_quiet_span quiet(quiet_ms);
    loss_episode episode(3);
    EXPECT_TRUE(episode.note_drop(1));
    for (int burst = 0; burst < 5; ++burst) {
        for (int read = 0; read < 20; ++read)
            EXPECT_FALSE(episode.note_read());
        EXPECT_FALSE(episode.note_drop(1));
    }
    EXPECT_TRUE(episode.active());

    QElapsedTimer since_drop;
    since_drop.start();
    bool ended = false;
    while (!ended) {
        ended = episode.note_read();
        ASSERT_TRUE(ended || since_drop.elapsed() < 60 * quiet_ms) << "the episode never ended";
    }
    EXPECT_GE(since_drop.elapsed(), quiet_ms);
    EXPECT_TRUE(episode.note_drop(1));
    EXPECT_EQ(episode.episodes(), 2);
}

// The watch is lit from the first episode anywhere to the end of the last
// one, whichever place ends first, and an episode still on when its place
// goes ends with it.
TEST(loss_episode_test, the_watch_is_lit_while_any_place_loses)
{
    const loss_quiet_span no_quiet(0);
    QSignalSpy changes(&data_loss_watch::instance(), &data_loss_watch::losing_changed);
    auto link = std::make_unique<loss_episode>(1);
    auto window = std::make_unique<loss_episode>(1);
    link->note_drop(1);
    window->note_drop(1);
    link->note_drop(1);
    EXPECT_TRUE(data_loss_watch::instance().losing());
    link->note_read();
    link->note_read();
    EXPECT_FALSE(link->active());
    EXPECT_TRUE(data_loss_watch::instance().losing());
    window.reset();
    EXPECT_FALSE(data_loss_watch::instance().losing());
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_FALSE(changes.at(1).at(0).toBool());
}

} // namespace
