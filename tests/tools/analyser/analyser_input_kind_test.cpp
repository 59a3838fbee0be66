/*
 * Checks how an input is found to be a current input, from a source text, a stored index or a row
 * of a source list. Each lookup is given the number of inputs and reads the input's setting from
 * the store. That store outlives a test, so the fixture saves both settings, sets its own and puts
 * the saved ones back.
 */
#include "tools/analyser/analyser_input_kind.h"

#include "model/device_state_store.h"
#include "model/sys_config_types.h"

#include <gtest/gtest.h>

namespace {

// Signal input 1 is a voltage input (source setting 1), input 2 a current
// input (setting 2), in the process-wide store for the length of a test.
class analyser_input_kind_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int channel = 0; channel < 2; ++channel)
            store.get_lock_in_parameter(&saved[channel], cfg_lock_in_input_source, 0, channel);
        set_source_setting(0, 1);
        set_source_setting(1, 2);
    }
    void TearDown() override
    {
        for (int channel = 0; channel < 2; ++channel)
            set_source_setting(channel, saved[channel]);
    }
    void set_source_setting(int channel, int32_t setting)
    {
        // Channels count from 0, so Sigin1 is channel 0 and Sigin2 is channel 1.
        store.set_lock_in_parameter(&setting, cfg_lock_in_input_source, 0, channel);
    }

    device_state_store store;
    int32_t saved[2] = {};
};

TEST_F(analyser_input_kind_test, a_source_text_is_a_current_input_only_for_an_input_the_instrument_has)
{
    // "Sigin2" with two inputs leads to channel 1, whose setting 2 means current. Number 0, a
    // number above the count, a missing number and another prefix all give false.
    const struct {
        const char *source;
        int inputs;
        bool current;
    } cases[] = {
        {"Sigin2", 2, true},  {"Sigin1", 2, false}, {"Sigin2", 1, false}, // input 2 beyond a one-input model
        {"Sigin3", 2, false}, {"Sigin0", 2, false}, {"Auxin2", 2, false},
        {"Sigin", 2, false},  {"", 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " of " << c.inputs);
        EXPECT_EQ(analyser_input_kind::source_is_current_input(QString::fromLatin1(c.source), c.inputs, store),
                  c.current);
    }
}

TEST_F(analyser_input_kind_test, a_stored_source_index_names_input_1_and_on_two_input_models_input_2)
{
    EXPECT_TRUE(analyser_input_kind::index_is_current_input(1, 2, store));
    EXPECT_FALSE(analyser_input_kind::index_is_current_input(1, 1, store));
    EXPECT_FALSE(analyser_input_kind::index_is_current_input(2, 2, store));
    // Setting 3 counts as a current input just as 2 does.
    set_source_setting(0, 3);
    EXPECT_TRUE(analyser_input_kind::index_is_current_input(0, 1, store));
    EXPECT_TRUE(analyser_input_kind::index_is_current_input(0, 0, store)); // no count: at least one input
}

TEST_F(analyser_input_kind_test, the_read_back_reads_only_sigin_sources_within_the_list_and_the_inputs)
{
    const QStringList sources = {"Sigin1", "Sigin2", "Sigin3", "Auxin1"};
    // Rows count from 0, and the result is the stored setting, not the input's number. Row 1 is
    // Sigin2, so it has no result when there is one input.
    EXPECT_EQ(analyser_input_kind::input_source_setting(sources, 0, 2, store), 1);
    EXPECT_EQ(analyser_input_kind::input_source_setting(sources, 1, 2, store), 2);
    EXPECT_EQ(analyser_input_kind::input_source_setting(sources, 1, 1, store), std::nullopt);
    EXPECT_EQ(analyser_input_kind::input_source_setting(sources, 2, 2, store), std::nullopt);
    EXPECT_EQ(analyser_input_kind::input_source_setting(sources, 3, 2, store), std::nullopt);
    // Rows past the end and negative rows give no value rather than an access outside the list.
    EXPECT_EQ(analyser_input_kind::input_source_setting(sources, 9, 2, store), std::nullopt);
    EXPECT_EQ(analyser_input_kind::input_source_setting(sources, -1, 2, store), std::nullopt);
}

} // namespace
