/*
 * Formats the positions of two key cursors and two value cursors as label texts. A caller takes
 * one of three sets of formatting functions and passes it to write, which chooses by cursor type
 * whether the value rows, the key rows or both are written, and into which label column. Nothing
 * is kept between calls.
 */
#include "tools/analyser/cursor_readout_writer.h"

#include "toolkit/lock_in_component_tools.h"

#include <QLabel>

namespace {

using tools = lock_in_component_tools;

// Cursor points of chart_cursors: key cursors a and b, value cursors a and b.
constexpr int key_a = 0;
constexpr int key_b = 1;
constexpr int value_a = 2;
constexpr int value_b = 3;

// A column with fewer labels than rows, or with a null entry, is allowed: the row is skipped.
void set_row(const QList<QLabel *> &labels, int row, const QString &prefix, const QString &value)
{
    if (row < labels.size() && labels.at(row))
        labels.at(row)->setText(prefix + value);
}

} // namespace

cursor_readout_writer::formats cursor_readout_writer::time_axis(bool amperes)
{
    // The flag is captured by value, since the returned functions outlive this call.
    return {[amperes](double v) { return tools::format_volts_amps(v, amperes); }, &tools::format_time,
            &tools::format_frequency};
}

cursor_readout_writer::formats cursor_readout_writer::decibel_axis(bool amperes)
{
    // Keys are frequencies here, so the reciprocal of their distance is a time: cursors at 350 Hz
    // and 100 Hz give 1 / 250 = 0.004 s.
    return {[amperes](double v) { return tools::format_db(v, amperes); }, &tools::format_frequency,
            &tools::format_time};
}

cursor_readout_writer::formats cursor_readout_writer::frequency_axis(const QString &value_unit)
{
    return {[value_unit](double v) { return tools::format_si_value(v, value_unit); }, &tools::format_frequency,
            &tools::format_time};
}

void cursor_readout_writer::write(const formats &format, int cursor_type, const chart_cursors &cursors,
                                  cursor_readout &readout)
{
    switch (cursor_type) {
    case 1:
        write_values(format, cursors, readout.first_labels);
        break;
    case 2:
        write_keys(format, cursors, readout.first_labels);
        break;
    case 0:
    case 3:
        write_values(format, cursors, readout.first_labels);
        write_keys(format, cursors, readout.second_labels);
        break;
    // Another type leaves the labels with the texts last written.
    default:
        break;
    }
}

void cursor_readout_writer::write_values(const formats &format, const chart_cursors &cursors,
                                         const QList<QLabel *> &labels)
{
    const double y1 = cursors.points[value_a].y();
    const double y2 = cursors.points[value_b].y();
    set_row(labels, 0, QStringLiteral("\u25b3y: "), format.value(y1 - y2));
    set_row(labels, 1, QStringLiteral("y1: "), format.value(y1));
    set_row(labels, 2, QStringLiteral("y2: "), format.value(y2));
}

void cursor_readout_writer::write_keys(const formats &format, const chart_cursors &cursors,
                                       const QList<QLabel *> &labels)
{
    const double x1 = cursors.points[key_a].x();
    const double x2 = cursors.points[key_b].x();
    // The sign stays: with x1 = 0.002 and x2 = 0.006 the distance is -0.004 and its reciprocal
    // -250.
    set_row(labels, 0, QStringLiteral("\u25b3x: "), format.key(x1 - x2));
    set_row(labels, 1, QStringLiteral("1/x: "), format.reciprocal(1.0 / (x1 - x2)));
    set_row(labels, 2, QStringLiteral("x1: "), format.key(x1));
    set_row(labels, 3, QStringLiteral("x2: "), format.key(x2));
}
