#include "link/stream_receive_queue.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// Every byte, past the marks between them.
QByteArray take_all(stream_receive_queue &queue)
{
    QByteArray out;
    while (queue.take_mark() || queue.take_into(out, queue.size() + 1) > 0) {
    }
    return out;
}

struct bound_case {
    const char *name;
    qsizetype limit;
    QList<QByteArray> pieces;
    qsizetype dropped;
    QByteArray kept;
};

TEST(stream_receive_queue_test, keeps_the_newest_bytes_within_its_bound)
{
    const bound_case cases[] = {
        {"within the bound", 10, {"abc", "defg"}, 0, "abcdefg"},
        {"cut into the oldest piece", 5, {"abc", "defg"}, 2, "cdefg"},
        {"whole oldest piece", 4, {"abcd", "efgh"}, 4, "efgh"},
        {"piece longer than the bound", 5, {"ab", "cd", "efghij"}, 5, "fghij"},
        {"empty piece", 3, {"abc", ""}, 0, "abc"},
    };
    for (const bound_case &c : cases) {
        stream_receive_queue queue(c.limit);
        qsizetype dropped = 0;
        for (const QByteArray &piece : c.pieces)
            dropped += queue.append(piece);
        EXPECT_EQ(dropped, c.dropped) << c.name;
        EXPECT_EQ(queue.size(), c.kept.size()) << c.name;
        EXPECT_EQ(take_all(queue), c.kept) << c.name;
        EXPECT_TRUE(queue.isEmpty()) << c.name;
    }
}

TEST(stream_receive_queue_test, takes_across_pieces_up_to_the_asked_size)
{
    stream_receive_queue queue(100);
    for (const char *piece : {"abc", "defg", "hi"})
        queue.append(piece);
    QByteArray out = "<";
    EXPECT_EQ(queue.take_into(out, 5), 5);
    EXPECT_EQ(out, QByteArray("<abcde"));
    EXPECT_EQ(queue.size(), 4);
    queue.append("jk");
    EXPECT_EQ(queue.take_into(out, 100), 6);
    EXPECT_EQ(out, QByteArray("<abcdefghijk"));
    EXPECT_EQ(queue.take_into(out, 100), 0);
}

// A take stops at a mark; the reader takes the mark and then the bytes
// after it. Bytes dropped at the bound leave a mark where they were, and a
// mark among them goes with them.
TEST(stream_receive_queue_test, a_take_stops_at_each_mark_between_the_bytes)
{
    stream_receive_queue queue(100);
    queue.append("abc");
    queue.mark();
    queue.append("de");
    queue.mark();
    queue.mark();
    QByteArray out;
    EXPECT_FALSE(queue.take_mark());
    EXPECT_EQ(queue.take_into(out, 100), 3);
    EXPECT_EQ(queue.take_into(out, 100), 0);
    EXPECT_TRUE(queue.take_mark());
    EXPECT_FALSE(queue.take_mark());
    EXPECT_EQ(queue.take_into(out, 1), 1);
    EXPECT_FALSE(queue.take_mark());
    EXPECT_EQ(queue.take_into(out, 100), 1);
    EXPECT_EQ(out, QByteArray("abcde"));
    queue.append("f");
    EXPECT_EQ(queue.take_into(out, 100), 0);
    EXPECT_TRUE(queue.take_mark());
    EXPECT_TRUE(queue.take_mark());
    EXPECT_EQ(queue.take_into(out, 100), 1);

    stream_receive_queue bounded(4);
    bounded.append("ab");
    bounded.mark();
    bounded.append("cdef");
    EXPECT_TRUE(bounded.take_mark());
    EXPECT_FALSE(bounded.take_mark());
    EXPECT_EQ(take_all(bounded), QByteArray("cdef"));
}

} // namespace
