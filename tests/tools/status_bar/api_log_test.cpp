// The API command log dialog: its rows, what Ctrl+C puts on the clipboard,
// and a full log of 100,000 lines with the widest line at its end.

#include "tools/status_bar/api_log.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

class api_log_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog = new api_log(nullptr);
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
    }
    void TearDown() override { delete dialog.data(); }

    QStringList rows() const
    {
        QStringList texts;
        const QAbstractItemModel *model = dialog->table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }
    void select_rows(std::initializer_list<int> selected)
    {
        QItemSelectionModel *selection = dialog->table()->selectionModel();
        for (int row : selected)
            selection->select(dialog->table()->model()->index(row, 0), QItemSelectionModel::Select);
    }

    QPointer<api_log> dialog;
};

TEST_F(api_log_test, dialog_is_a_modal_snapshot_deleted_when_closed)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("API Commands Log"));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("api_log"));
    EXPECT_EQ(dialog->size(), QSize(820, 670));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(rows().isEmpty());
    QTableView *table = dialog->table();
    EXPECT_EQ(table->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 15);
    EXPECT_TRUE(table->horizontalHeader()->isHidden());

    dialog->show();
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(api_log_test, rows_are_written_where_asked_and_added_up_to_them)
{
    dialog->append_line(QStringLiteral("first"));
    dialog->set_row_text(3, QStringLiteral("fourth"));
    dialog->set_row_text(-1, QStringLiteral("ignored"));
    dialog->set_row_text(0, QStringLiteral("replaced"));
    dialog->append_lines({QStringLiteral("fifth"), QStringLiteral("sixth")});
    EXPECT_EQ(rows(), QStringList({"replaced", "", "", "fourth", "fifth", "sixth"}));
}

// Rows selected in the order 5, 2, 3 are copied as rows 2, 3 and 5, one
// line each, trimmed at both ends of the whole text only.
TEST_F(api_log_test, copy_puts_the_selected_rows_in_order_on_the_clipboard)
{
    dialog->append_lines({"  [2024-03-05,14:07:30]   A", "[2024-03-05,14:07:31]   B", "[2024-03-05,14:07:31]   C ",
                          "[2024-03-05,14:07:32]   D", "[2024-03-05,14:07:33]   E  "});
    dialog->api_log_copy_slot();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched")) << "nothing selected";

    select_rows({4, 1, 2});
    dialog->api_log_copy_slot();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("[2024-03-05,14:07:31]   B\n[2024-03-05,14:07:31]   C \n[2024-03-05,14:07:33]   E"));
}

// The copy key belongs to the window: it works although the table never
// takes the focus.
TEST_F(api_log_test, ctrl_c_copies_while_the_dialog_is_active)
{
    dialog->append_lines({"[2024-03-05,14:07:31]   PHAS1,45", "[2024-03-05,14:07:32]   FREQ1,1000"});
    dialog->show();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    select_rows({1});
    QTest::keySequence(dialog, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("[2024-03-05,14:07:32]   FREQ1,1000"));
}

// A full log: every line is a row, and the column holds the widest line even
// when it comes last.
TEST_F(api_log_test, a_full_log_opens_with_its_widest_line_unclipped)
{
    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines << QStringLiteral("[2024-03-05,14:07:31]   PHAS1,%1").arg(i % 360);
    const QString widest = QStringLiteral("[2024-03-05,15:07:31]   ") + QStringLiteral("FREQ1,1000;").repeated(40);
    lines << widest;
    dialog->show();
    dialog->append_lines(lines);
    QTableView *table = dialog->table();
    ASSERT_EQ(table->model()->rowCount(), 100001);
    EXPECT_EQ(table->model()->index(100000, 0).data().toString(), widest);
    EXPECT_GE(table->columnWidth(0), QFontMetrics(table->font()).horizontalAdvance(widest));
}

} // namespace
