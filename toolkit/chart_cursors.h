#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>

#include <array>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

// The two key cursors and two value cursors of a chart window, filled by
// lock_in_chart_tools::create_cursors. Index 0 and 1 of the four-entry arrays
// are key cursors a and b, 2 and 3 value cursors a and b.
struct chart_cursors {
    std::array<QFrame *, 2> key_frames{};   // 5 pixels wide drag strips
    std::array<QFrame *, 2> value_frames{}; // 5 pixels high drag strips
    std::array<QFrame *, 2> key_lines{};
    std::array<QFrame *, 2> value_lines{};
    std::array<QToolButton *, 2> key_handles{};
    std::array<QToolButton *, 2> value_handles{};
    // (key, value) in graph coordinates; a key cursor's position is its key,
    // a value cursor's its value.
    std::array<QPointF, 4> points{};
    // Chart pixels: key cursors (x, 0), value cursors (0, y).
    std::array<QPoint, 4> pixels{};
    std::array<bool, 4> dragging{};
};

// The cursor read-out panel with its two columns of labels; the windows write
// the label texts.
struct cursor_readout {
    QWidget *panel = nullptr;
    QList<QLabel *> first_labels;
    QList<QLabel *> second_labels;
};

// The names the chart windows' service list uses for these records.
using chart_cursor_set = chart_cursors;
using cursor_readout_panel = cursor_readout;
