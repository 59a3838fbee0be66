#include "model/loss_episode.h"

#include <gtest/gtest.h>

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

} // namespace
