#include "shell/system_initializations.h"

#include "shell/placeholders/monitor_display_app.h"

#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

using dm = display_application_manager;

class system_initializations_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = std::make_unique<QWidget>();
        init = new system_initializations(owner.get());
    }

    std::unique_ptr<QWidget> owner;
    system_initializations *init = nullptr;
};

TEST_F(system_initializations_test, window_table_holds_every_app_hidden_but_the_status_bar)
{
    const dm::window_table &table = init->window_table();
    for (int slot = 0; slot < dm::window_slot_count; ++slot) {
        ASSERT_FALSE(table[slot].isNull()) << slot;
        if (slot == dm::status_bar_slot)
            continue;
        EXPECT_TRUE(table[slot]->isHidden()) << slot;
        EXPECT_EQ(table[slot]->parent(), init) << slot;
    }
    EXPECT_EQ(table[dm::status_bar_slot].data(), static_cast<QWidget *>(init->status_bar()));
    EXPECT_FALSE(table[dm::status_bar_slot]->isHidden());
    EXPECT_EQ(table[dm::status_bar_slot]->parentWidget()->objectName(), QStringLiteral("status_bar_widget"));
    EXPECT_EQ(init->display_manager()->parent(), owner.get());
}

TEST_F(system_initializations_test, placeholder_windows_dock_close_and_dock_again)
{
    dm *area = init->display_manager();
    auto *upper = area->findChild<QTabWidget *>(QStringLiteral("top_multiple_work_space_tab_widget"));
    ASSERT_NE(upper, nullptr);
    QWidget *pid = init->window_table()[dm::pid_slot];
    area->open_function_window(4);
    ASSERT_EQ(upper->count(), 1);
    EXPECT_EQ(upper->widget(0), pid);
    EXPECT_EQ(upper->tabText(0), QStringLiteral("Pid"));

    emit upper->tabCloseRequested(0);
    EXPECT_EQ(upper->count(), 0);
    EXPECT_EQ(pid->parent(), nullptr);

    area->open_function_window(4);
    EXPECT_EQ(upper->widget(0), pid);
}

// A window closed from its pane has no parent; the start-up object still
// deletes it (the leak checker fails this test otherwise).
TEST_F(system_initializations_test, windows_closed_from_a_pane_are_deleted_at_shut_down)
{
    dm *area = init->display_manager();
    QPointer<QWidget> fft = init->window_table()[dm::fft_slot].data();
    area->open_function_window(7);
    area->close_all_function_windows();
    ASSERT_EQ(fft->parent(), nullptr);
    owner.reset();
    EXPECT_TRUE(fft.isNull());
}

} // namespace
