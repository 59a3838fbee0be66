#include "link/stream_receive_queue.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// Every byte, past the marks between them.
QByteArray take_all(stream_receive_queue &queue)
{
    QByteArray out;
    while (queue.take_loss() || queue.take_into(out, queue.size() + 1) > 0) {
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

// Bytes dropped at the bound leave a loss mark where they were, and a take
// stops at it; marks among the dropped bytes join it.
TEST(stream_receive_queue_test, a_take_stops_where_bytes_were_dropped)
{
    stream_receive_queue queue(4);
    queue.append("ab");
    QByteArray out;
    EXPECT_FALSE(queue.take_loss());
    EXPECT_EQ(queue.take_into(out, 1), 1);
    queue.append("cde");
    queue.append("f");
    EXPECT_EQ(queue.take_into(out, 100), 0);
    EXPECT_TRUE(queue.take_loss());
    EXPECT_FALSE(queue.take_loss());
    EXPECT_EQ(queue.take_into(out, 100), 4);
    EXPECT_EQ(out, QByteArray("acdef"));

    stream_receive_queue twice(4);
    twice.append("abc");
    twice.append("de");
    twice.append("fghi");
    EXPECT_TRUE(twice.take_loss());
    EXPECT_FALSE(twice.take_loss());
    EXPECT_EQ(take_all(twice), QByteArray("fghi"));
}

// The status lines that stood in dropped bytes go with the loss mark, in
// order, so that the command lines they answer count as taken: those that
// start among the dropped bytes where a status line can stand, even when the
// drop cuts them, and nothing of a record's payload that only looks like one.
TEST(stream_receive_queue_test, the_status_lines_of_dropped_bytes_go_with_the_loss)
{
    const QByteArray record_end = "0\r\n\r\n";
    const QByteArray header = "00000004\r\n";
    struct lost_case {
        const char *name;
        QByteArray front;
        qsizetype kept;
        std::vector<bool> lost;
    };
    const lost_case cases[] = {
        {"two in the dropped bytes", record_end + "success\r" + "fail\r" + header + "abcd", 14, {true, false}},
        {"one cut by the drop", record_end + "succ" + "ess\r" + header + "abcd", 17, {true}},
        {"one kept whole", record_end + "success\r" + header + "abcd", 22, {}},
        {"payload that looks like one", header + "x\nfail\r\r\n" + record_end + header + "abcd", 14, {}},
        {"at the stream's start", "fail\r" + header + "abcd", 14, {false}},
    };
    for (const lost_case &c : cases) {
        stream_receive_queue queue(c.kept);
        queue.append(c.front);
        const std::optional<std::vector<bool>> lost = queue.take_loss();
        ASSERT_TRUE(lost) << c.name;
        EXPECT_EQ(*lost, c.lost) << c.name;
    }

    // A second drop before the reader came: the lines of both, in order.
    const QByteArray record = header + "abcd\r\n" + record_end;
    stream_receive_queue queue(record.size());
    queue.append(record_end + "fail\r" + record);
    queue.append("success\r" + record);
    EXPECT_EQ(queue.take_loss(), std::optional<std::vector<bool>>({false, true}));
}

} // namespace
