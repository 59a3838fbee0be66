/*
 * Drives a group of pop-up choice buttons with simulated clicks and checks when the choices show,
 * what is signalled and on which side they open. create() has to run before the buttons are used:
 * it builds and shows the window, then sorts the group's child buttons into main_button and
 * choices. unfolded() judges the fold state from the first choice alone.
 */
#include "toolkit/pup_btn.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

class pop_up_buttons : public ::testing::Test
{
protected:
    void create(int direction)
    {
        // Assigning here destroys the window of an earlier create() call together with its
        // children, so pointers kept from that call dangle.
        window = std::make_unique<QWidget>();
        window->resize(400, 400);
        button = new pup_btn({}, window.get(), direction, {"horizontal", "vertical", "full"}, 4, QSize(40, 30));
        button->move(150, 150);
        elsewhere = new QWidget(window.get());
        elsewhere->setGeometry(0, 0, 50, 50);
        // isVisible() is true only while the ancestors are shown too, so unfolded() means nothing
        // before the window is up.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (QPushButton *b : button->findChildren<QPushButton *>()) {
            // Only the choices carry the btn_name property; the one button without it is taken as
            // the main button.
            if (b->property("btn_name").isValid())
                choices.append(b);
            else
                main_button = b;
        }
        ASSERT_NE(main_button, nullptr);
        ASSERT_EQ(choices.size(), 3);
    }

    bool unfolded() const { return choices.first()->isVisible(); }

    std::unique_ptr<QWidget> window;
    pup_btn *button = nullptr;
    QWidget *elsewhere = nullptr;
    QPushButton *main_button = nullptr;
    QList<QPushButton *> choices;
};

TEST_F(pop_up_buttons, main_button_unfolds_and_folds_the_choices)
{
    create(pup_btn::direction_down);
    EXPECT_FALSE(unfolded());
    QTest::mouseClick(main_button, Qt::LeftButton);
    EXPECT_TRUE(unfolded());
    QTest::mouseClick(main_button, Qt::LeftButton);
    EXPECT_FALSE(unfolded());
}

TEST_F(pop_up_buttons, clicking_a_choice_reports_its_name_once_and_folds)
{
    create(pup_btn::direction_down);
    QSignalSpy spy(button, &pup_btn::pup_btn_send);
    QTest::mouseClick(main_button, Qt::LeftButton);
    QTest::mouseClick(choices[1], Qt::LeftButton);

    // Asserted rather than expected, because spy.at(0) below needs an entry to read.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "vertical");
    EXPECT_FALSE(unfolded());
}

TEST_F(pop_up_buttons, a_press_elsewhere_folds_open_choices)
{
    create(pup_btn::direction_down);
    QTest::mouseClick(main_button, Qt::LeftButton);
    ASSERT_TRUE(unfolded());
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    EXPECT_FALSE(unfolded());
}

TEST_F(pop_up_buttons, choices_unfold_on_the_side_the_direction_names)
{
    struct direction_case
    {
        int direction;
        QPoint sign; // where the choices lie relative to the main button
    };
    const direction_case cases[] = {
        {pup_btn::direction_up, {0, -1}},
        {pup_btn::direction_down, {0, 1}},
        {pup_btn::direction_left, {-1, 0}},
        {pup_btn::direction_right, {1, 0}},
    };
    for (const direction_case &c : cases) {
        SCOPED_TRACE(c.direction);
        // create() appends, so without this a second pass would count six choices and fail its
        // size check.
        choices.clear();
        main_button = nullptr;
        create(c.direction);
        QTest::mouseClick(main_button, Qt::LeftButton);
        ASSERT_TRUE(unfolded());
        const QPoint button_centre = main_button->mapTo(window.get(), main_button->rect().center());
        const QPoint choice_centre = choices[0]->mapTo(window.get(), choices[0]->rect().center());
        const QPoint offset = choice_centre - button_centre;
        // The paired comparisons match signs: for {0, -1} neither x test may be true, so the
        // centres must share the same x exactly.
        EXPECT_EQ(offset.x() > 0, c.sign.x() > 0);
        EXPECT_EQ(offset.x() < 0, c.sign.x() < 0);
        EXPECT_EQ(offset.y() > 0, c.sign.y() > 0);
        EXPECT_EQ(offset.y() < 0, c.sign.y() < 0);
        EXPECT_EQ(choices[0]->size(), QSize(40, 30));
    }
}

TEST_F(pop_up_buttons, border_follows_the_button_width)
{
    create(pup_btn::direction_down);
    // create() asks for 40 px wide buttons; 2.4 is 0.06 and 8 is 0.2 of that.
    EXPECT_TRUE(button->styleSheet().contains("border-width: 2.4px;border-radius: 8px;")) << button->styleSheet().toStdString();
}

} // namespace
