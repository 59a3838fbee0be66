/*
 * Lays out three 50 x 20 items at chosen widths and compares their positions with hand-computed
 * ones. The first two tests use spacer items without a parent, which isolates the wrapping
 * arithmetic; the last uses real widgets to cover activation, size hints and removal. Positions
 * change only when a layout pass runs, so each test triggers one before it looks.
 */
#include "toolkit/flow_layout.h"

#include <gtest/gtest.h>

#include <QSpacerItem>
#include <QWidget>

namespace {

TEST(flow_layout, wraps_items_to_a_new_row_when_the_width_runs_out)
{
    struct flow_case
    {
        const char *name;
        int margin;
        int width;
        QList<QPoint> positions;
        int height;
    };
    // Items of 50 x 20 with 10 px between them.
    const flow_case cases[] = {
        {"narrow", 0, 120, {{0, 0}, {60, 0}, {0, 30}}, 50},
        // The third item must end left of the last pixel column.
        {"170 px still wraps the third", 0, 170, {{0, 0}, {60, 0}, {0, 30}}, 50},
        {"171 px holds three", 0, 171, {{0, 0}, {60, 0}, {120, 0}}, 20},
        {"wide", 0, 400, {{0, 0}, {60, 0}, {120, 0}}, 20},
        {"narrower than one item", 0, 30, {{0, 0}, {0, 30}, {0, 60}}, 80},
        {"margins", 5, 130, {{5, 5}, {65, 5}, {5, 35}}, 60},
    };
    for (const flow_case &c : cases) {
        SCOPED_TRACE(c.name);
        flow_layout layout(nullptr, c.margin, 10, 10);
        for (int i = 0; i < 3; ++i)
            layout.addItem(new QSpacerItem(50, 20));
        layout.setGeometry(QRect(0, 0, c.width, 200));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(layout.itemAt(i)->geometry(), QRect(c.positions[i], QSize(50, 20))) << i;
        // Must agree with the placement above, since a parent reserves height from this answer.
        EXPECT_EQ(layout.heightForWidth(c.width), c.height);
    }
}

TEST(flow_layout, without_parent_and_spacing_it_uses_6_px)
{
    flow_layout layout(nullptr, 0, -1, -1);
    // The getter still reports -1 while placement falls back to 6: the second item starts at 50 +
    // 6 = 56, and the third would end at 162, past 120, so it drops to 20 + 6 = 26.
    EXPECT_EQ(layout.horizontal_spacing(), -1);
    for (int i = 0; i < 3; ++i)
        layout.addItem(new QSpacerItem(50, 20));
    layout.setGeometry(QRect(0, 0, 120, 100));
    EXPECT_EQ(layout.itemAt(1)->geometry().topLeft(), QPoint(56, 0));
    EXPECT_EQ(layout.itemAt(2)->geometry().topLeft(), QPoint(0, 26));
}

TEST(flow_layout, places_widgets_of_its_parent_and_removes_items_by_index)
{
    QWidget parent;
    auto *layout = new flow_layout(&parent, 0, 10, 10);
    QList<QWidget *> widgets;
    for (int i = 0; i < 3; ++i) {
        auto *w = new QWidget(&parent);
        w->setFixedSize(50, 20);
        layout->addWidget(w);
        widgets.append(w);
    }
    parent.resize(120, 100);
    parent.show();
    // Runs the pending layout now instead of waiting for a posted event.
    layout->activate();
    EXPECT_EQ(widgets[2]->pos(), QPoint(0, 30));
    // The minimum is that of the largest item, not of a row, because items can always wrap.
    EXPECT_EQ(layout->minimumSize(), QSize(50, 20));
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->expandingDirections(), Qt::Orientations());

    // Valid indexes run from 0 to count - 1, so 3 is the first one past the end.
    EXPECT_FALSE(layout->remove_item_at(3));
    EXPECT_FALSE(layout->remove_item_at(-1));
    EXPECT_TRUE(layout->remove_item_at(0));
    EXPECT_EQ(layout->count(), 2);
    layout->setGeometry(QRect(0, 0, 120, 100));
    // The remaining two items move up and now fit on one row, which puts the former third at x =
    // 60.
    EXPECT_EQ(widgets[2]->pos(), QPoint(60, 0));
}

} // namespace
