#include "model/option_index_map.h"

#include <gtest/gtest.h>

namespace {

// A source list as an instrument reports it: "empty" keeps the place of a
// source the model does not have, so the instrument's indexes skip it.
const QStringList sources = {"Sig In 1", "empty", "Sig In 2", "empty", "Aux In 1"};

TEST(option_index_map, rows_leave_placeholders_out_and_keep_the_instrument_order)
{
    EXPECT_EQ(option_index_map(sources).rows(), QStringList({"Sig In 1", "Sig In 2", "Aux In 1"}));
    EXPECT_TRUE(option_index_map(QStringList{"empty"}).rows().isEmpty());
}

TEST(option_index_map, rows_and_instrument_indexes_map_both_ways)
{
    const option_index_map map(sources);
    struct mapping {
        int row;
        int index;
    };
    for (const mapping m : {mapping{0, 0}, mapping{1, 2}, mapping{2, 4}}) {
        EXPECT_EQ(map.index_of_row(m.row), m.index) << m.row;
        EXPECT_EQ(map.row_of_index(m.index), m.row) << m.index;
    }
}

TEST(option_index_map, placeholder_and_out_of_range_indexes_have_no_row)
{
    const option_index_map map(sources);
    for (int index : {1, 3, 5, -1, 1000})
        EXPECT_EQ(map.row_of_index(index), -1) << index;
    for (int row : {3, -1})
        EXPECT_EQ(map.index_of_row(row), -1) << row;
}

} // namespace
