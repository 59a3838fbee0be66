/*
 * Checks the texts that a cursor type and a set of unit formats put into two columns of labels.
 * The fixture's points lie 0.001 apart in x and 1 apart in y, which gives round figures in every
 * unit. Labels start as "untouched", so a row that should have been left alone can be told from
 * one that was written.
 */
#include "tools/analyser/cursor_readout_writer.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

namespace {

// Two columns of four labels, each marked so that an untouched one shows.
class cursor_readout_writer_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reset_labels();
        // The first two points are the key cursors, read by x, and the last two the value cursors,
        // read by y. The differences are 0.001 and 0.75 - (-0.25) = 1, and the reciprocal is 1000.
        cursors.points = {QPointF(0.001, 0), QPointF(0, 0), QPointF(0, 0.75), QPointF(0, -0.25)};
    }
    void reset_labels()
    {
        // The lists hold plain pointers, so the labels are deleted before the lists are emptied.
        // Emptying also clears the panel pointer, which is set again below.
        qDeleteAll(readout.first_labels + readout.second_labels);
        readout = {};
        for (int i = 0; i < 4; ++i) {
            readout.first_labels << new QLabel(QStringLiteral("untouched"), &panel);
            readout.second_labels << new QLabel(QStringLiteral("untouched"), &panel);
        }
        readout.panel = &panel;
    }
    QStringList texts(const QList<QLabel *> &labels) const
    {
        QStringList shown;
        for (const QLabel *label : labels)
            shown << label->text();
        return shown;
    }

    QWidget panel;
    chart_cursors cursors;
    cursor_readout readout;
};

TEST_F(cursor_readout_writer_test, each_cursor_type_writes_its_rows)
{
    const QStringList values = {"△y: 1.000 V", "y1: 750.000 mV", "y2: -250.000 mV", "untouched"};
    const QStringList keys = {"△x: 1.000 ms", "1/x: 1.000 kHz", "x1: 1.000 ms", "x2: 0.000 s"};
    const QStringList untouched = {"untouched", "untouched", "untouched", "untouched"};
    // Types 1 and 2 both use the first column; types 3 and 0 put the values there and the keys in
    // the second. An unknown type such as 7 writes nothing.
    const struct {
        int type;
        QStringList first;
        QStringList second;
    } cases[] = {
        {1, values, untouched},
        {2, keys, untouched},
        {3, values, keys},
        {0, values, keys},
        {7, untouched, untouched},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Without fresh labels, texts from the previous type would pass for rows of this one.
        reset_labels();
        cursor_readout_writer::write(cursor_readout_writer::time_axis(false), c.type, cursors, readout);
        EXPECT_EQ(texts(readout.first_labels), c.first);
        EXPECT_EQ(texts(readout.second_labels), c.second);
    }
}

TEST_F(cursor_readout_writer_test, the_three_windows_write_their_own_units)
{
    // The same 0.001 reads as 1 ms on a time axis and 1 mHz on a frequency axis, and its
    // reciprocal as kHz or ks.
    const struct {
        cursor_readout_writer::formats format;
        const char *delta_y;
        const char *delta_x;
        const char *reciprocal;
    } cases[] = {
        {cursor_readout_writer::time_axis(true), "△y: 1.000 A", "△x: 1.000 ms", "1/x: 1.000 kHz"},
        {cursor_readout_writer::decibel_axis(false), "△y: 1.000 dBV", "△x: 1.000 mHz", "1/x: 1.000 ks"},
        {cursor_readout_writer::frequency_axis(QStringLiteral("°")), "△y: 1.000 °", "△x: 1.000 mHz",
         "1/x: 1.000 ks"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.delta_y);
        cursor_readout_writer::write(c.format, 3, cursors, readout);
        EXPECT_EQ(readout.first_labels.at(0)->text(), QString::fromUtf8(c.delta_y));
        EXPECT_EQ(readout.second_labels.at(0)->text(), QString::fromUtf8(c.delta_x));
        EXPECT_EQ(readout.second_labels.at(1)->text(), QString::fromUtf8(c.reciprocal));
    }
}

TEST_F(cursor_readout_writer_test, cursors_on_one_key_write_an_infinite_reciprocal)
{
    // Equal keys make the difference 0, and 1 / 0 in floating point is infinity, so the row is
    // still written. The test looks for "inf" only and leaves the rest of the text open.
    cursors.points[1] = cursors.points[0];
    cursor_readout_writer::write(cursor_readout_writer::time_axis(false), 2, cursors, readout);
    EXPECT_EQ(readout.first_labels.at(0)->text(), "△x: 0.000 s");
    EXPECT_TRUE(readout.first_labels.at(1)->text().startsWith("1/x: "));
    EXPECT_TRUE(readout.first_labels.at(1)->text().contains("inf")) << readout.first_labels.at(1)->text().toStdString();
}

} // namespace
