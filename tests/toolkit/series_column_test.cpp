#include "toolkit/series_column.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A long run of appends, front drops and clears, read back after every step
// against a plain vector that does the same by moving its entries: the
// column must hold the same entries, through every compaction.
TEST(series_column, holds_what_a_vector_holds_through_appends_drops_and_clears)
{
    series_column column;
    QVector<double> model;
    quint32 random = 7;
    const auto next = [&random](quint32 below) {
        random = random * 1664525u + 1013904223u;
        return int((random >> 8) % below);
    };
    double entry = 0;
    for (int step = 0; step < 20000; ++step) {
        const int what = next(100);
        if (what < 50) {
            QVector<double> batch(next(12));
            for (double &value : batch)
                value = ++entry;
            column.append(batch);
            model.append(batch);
        } else if (what < 98) {
            const int count = next(15) - 2; // now and then below 0 or past the size
            column.remove_front(count);
            model.remove(0, std::min(std::max(count, 0), model.size()));
        } else {
            column.clear();
            model.clear();
        }
        ASSERT_EQ(column, model) << "step " << step;
        ASSERT_EQ(column.size(), model.size());
        if (!model.isEmpty()) {
            ASSERT_EQ(column.first(), model.first());
            ASSERT_EQ(column.last(), model.last());
        }
    }
}

// A column made from a vector shares it until either changes: the vector a
// caller keeps stays as it was.
TEST(series_column, a_column_made_from_a_vector_leaves_that_vector_alone)
{
    const QVector<double> kept = {1, 2, 3, 4};
    series_column column = kept;
    column.remove_front(3);
    column.append(5);
    EXPECT_EQ(kept, QVector<double>({1, 2, 3, 4}));
    EXPECT_EQ(column, QVector<double>({4, 5}));
    EXPECT_NE(column, series_column({4, 5, 6}));
}

} // namespace
