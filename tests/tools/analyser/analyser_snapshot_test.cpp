/*
 * Follows a snapshot from the click to the finished CSV file. start creates the file in the
 * working directory and leaves the snapshot pending; take_requests turns the points into a write
 * and a close request and ends the pending state. Nothing reaches the file until
 * serve_save_requests plays the recorder, so a test that takes requests also serves them. The
 * fixture gives each test a temporary working directory.
 */
#include "tools/analyser/analyser_snapshot.h"

#include "tests/common/serve_save_requests.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Snapshots are created in the working directory; each test has its own.
class analyser_snapshot_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time it is removed.
    void TearDown() override { QDir::setCurrent(previous); }

    QStringList files() const { return QDir(dir.path()).entryList({"*.csv"}, QDir::Files, QDir::Name); }
    static QStringList lines_of(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The split keeps the empty piece after the last newline, so a file of eight lines gives
        // nine entries. A file that cannot be opened gives none.
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    }

    QTemporaryDir dir;
    QString previous;
};

TEST_F(analyser_snapshot_test, a_click_creates_the_file_and_the_next_tick_writes_the_points_then_closes_it)
{
    analyser_snapshot snapshot(save_module_oscilloscope);
    // The literal is in two parts because a hex escape takes in every hex digit that follows; in
    // one piece, 2011 would become part of the escape.
    ASSERT_TRUE(snapshot.start(QStringLiteral("DA\x01" "2011\r\n")));
    ASSERT_EQ(files().size(), 1);
    EXPECT_TRUE(files().first().startsWith("data_oscilloscope_"));
    EXPECT_EQ(snapshot.file_path(), QDir(dir.path()).absoluteFilePath(files().first()));
    EXPECT_TRUE(snapshot.is_pending());

    // The keys are out of order on purpose: 0.002, -0.001, 0 must come out as rows -0.001, 0,
    // 0.002.
    const QVector<analyser_snapshot::request> requests =
        snapshot.take_requests({{0.002, -0.25}, {-0.001, 0.5}, {0.0, 0.125}});
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].action, save_action_write);
    EXPECT_EQ(requests[1].action, save_action_close);
    for (const analyser_snapshot::request &request : requests) {
        EXPECT_EQ(request.module, save_module_oscilloscope);
        EXPECT_EQ(request.save_enable, 0);
        EXPECT_EQ(request.reserved, 0);
        EXPECT_TRUE(request.file);
        // Both requests share one file object, so the close acts on the file that the write
        // filled.
        EXPECT_EQ(request.file, requests[0].file);
    }
    EXPECT_TRUE(requests[1].samples.isEmpty());
    EXPECT_FALSE(snapshot.is_pending());
    // The points are taken once; with nothing pending, a later tick gives no requests.
    EXPECT_TRUE(snapshot.take_requests({{0, 0}}).isEmpty());

    // Through the recorder: the header, then one "X,Y" row per point in key order.
    serve_save_requests(requests);
    const QStringList lines = lines_of(snapshot.file_path());
    ASSERT_EQ(lines.size(), 9) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "Module: Oscilloscope");
    EXPECT_EQ(lines[1], "Osci 1");
    EXPECT_EQ(lines[2], "Device: DA2011"); // control characters of the instrument's text dropped
    EXPECT_TRUE(lines[3].startsWith("Time: "));
    EXPECT_EQ(lines[4], "X,Y");
    EXPECT_EQ(lines[5], "-1.000000000e-03,5.000000000e-01");
    EXPECT_EQ(lines[6], "0.000000000e+00,1.250000000e-01");
    EXPECT_EQ(lines[7], "2.000000000e-03,-2.500000000e-01");
    EXPECT_EQ(lines[8], "");
}

TEST_F(analyser_snapshot_test, a_second_click_while_one_waits_makes_no_file)
{
    analyser_snapshot snapshot(save_module_fft);
    ASSERT_TRUE(snapshot.start(QStringLiteral("DA2011")));
    const QString first = snapshot.file_path();
    // The refused start must also leave the path alone, since it still names the file that waits
    // for its points.
    EXPECT_FALSE(snapshot.start(QStringLiteral("DA2011")));
    EXPECT_EQ(files().size(), 1);
    EXPECT_EQ(snapshot.file_path(), first);
    const QVector<analyser_snapshot::request> requests = snapshot.take_requests({{1, 2}});
    EXPECT_EQ(requests.size(), 2);
    serve_save_requests(requests); // the recorder owns the file from its requests on

    // Served, the next click makes a file of its own beside it, never over it.
    ASSERT_TRUE(snapshot.start(QStringLiteral("DA2011")));
    EXPECT_EQ(files().size(), 2);
    EXPECT_NE(snapshot.file_path(), first);
}

TEST_F(analyser_snapshot_test, a_file_that_cannot_be_created_leaves_no_path_and_nothing_waiting)
{
    QDir gone(dir.path());
    ASSERT_TRUE(gone.mkdir("gone"));
    // Entering a directory and then removing it makes file creation fail whatever the user's
    // rights are, which a read-only directory would not do for root.
    ASSERT_TRUE(QDir::setCurrent(dir.filePath("gone")));
    ASSERT_TRUE(gone.rmdir("gone"));

    analyser_snapshot snapshot(save_module_oscilloscope);
    EXPECT_FALSE(snapshot.start(QStringLiteral("DA2011")));
    EXPECT_TRUE(snapshot.file_path().isEmpty());
    EXPECT_FALSE(snapshot.is_pending());
    EXPECT_TRUE(snapshot.take_requests({{0, 0}}).isEmpty());
}

TEST_F(analyser_snapshot_test, only_the_file_handed_over_last_is_its_own)
{
    analyser_snapshot snapshot(save_module_spectrum);
    ASSERT_TRUE(snapshot.start(QStringLiteral("VA2041")));
    const QVector<analyser_snapshot::request> first = snapshot.take_requests({{0, 0}});
    EXPECT_TRUE(snapshot.handed_over(first[0].file));
    ASSERT_TRUE(snapshot.start(QStringLiteral("VA2041")));
    EXPECT_FALSE(snapshot.handed_over(first[0].file)); // the path shown is the new file's
    const QVector<analyser_snapshot::request> second = snapshot.take_requests({{0, 0}});
    EXPECT_TRUE(snapshot.handed_over(second[0].file));
    EXPECT_FALSE(snapshot.handed_over(first[0].file));
    // Null never counts as the snapshot's file, even after a handover.
    EXPECT_FALSE(snapshot.handed_over(nullptr));

    // The recorder owns the files once it has their close requests.
    serve_save_requests(first + second);
}

} // namespace
