// End to end: the application connects to the simulated DA2011, the user
// opens the AUX window, sets AUX outputs and reads the AUX inputs, which the
// simulated instrument feeds from its AUX outputs' DC values.

#include "tools/aux/aux_display_app.h"

#include "shell/lock_in_menu_bar_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "model/sqlite.h"
#include "tests/common/connect_over_usb.h"
#include "tests/common/hang_watchdog.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

constexpr int discovery_wait_ms = watchdog_ms;
constexpr int connect_wait_ms = watchdog_ms;
constexpr int instrument_wait_ms = watchdog_ms;

class aux_sim_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        keep_link_on_loopback();
        ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {QStringLiteral("--echo-commands"),
                                                            QStringLiteral("--config-interval-ms"),
                                                            QStringLiteral("100")}));
        window = main_window_listing(da2011.pty_path);
        window->show();
        upper = upper_pane(*window);
        lower = lower_pane(*window);
        ASSERT_TRUE(upper && lower);
    }

    void connect_instrument()
    {
        ASSERT_TRUE(connect_over_usb(*window, discovery_wait_ms));
        ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    }

    // Opens the AUX window from the function menu bar, as a user does.
    aux_display_app *open_aux()
    {
        window->menu_bar()->findChild<QToolButton *>(QStringLiteral("aux_tool_button"))->click();
        for (QTabWidget *pane : {upper, lower}) {
            for (int i = 0; i < pane->count(); ++i) {
                if (pane->tabText(i) == QLatin1String("Aux"))
                    return qobject_cast<aux_display_app *>(pane->widget(i));
            }
        }
        return nullptr;
    }
    void close_aux()
    {
        for (QTabWidget *pane : {upper, lower}) {
            for (int i = 0; i < pane->count(); ++i) {
                if (pane->tabText(i) == QLatin1String("Aux")) {
                    emit pane->tabCloseRequested(i);
                    return;
                }
            }
        }
    }

    // A change made elsewhere than in this window, which it learns of only
    // from the instrument's configuration blocks.
    void send_elsewhere(const char *command)
    {
        app_config_signal_info_t record;
        record.type = app_config_signal_info_t::sender_display;
        record.events = {{app_event_command, QString::fromLatin1(command)}};
        window->initializations()->link_controller()->communication_app_tranfser_write_slot(record);
    }

    // The next command on the wire that starts with `head`; empty when none
    // came.
    QString next_command(const QString &head)
    {
        QString line;
        if (!da2011.wait_for_command_starting(head, instrument_wait_ms, &line))
            return QString();
        for (const QString &command : line.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (command.startsWith(head))
                return command;
        }
        return QString();
    }

    void type_and_leave(QWidget *tree, const char *line_edit, const char *text)
    {
        auto *edit = tree->findChild<QLineEdit *>(QString::fromLatin1(line_edit));
        ASSERT_NE(edit, nullptr) << line_edit;
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        emit edit->editingFinished();
    }

    static QString text_of(QWidget *tree, const char *line_edit)
    {
        auto *edit = tree->findChild<QLineEdit *>(QString::fromLatin1(line_edit));
        return edit ? edit->text() : QStringLiteral("<missing %1>").arg(QLatin1String(line_edit));
    }

    sim_test_peer da2011;
    std::unique_ptr<main_window> window;
    QTabWidget *upper = nullptr;
    QTabWidget *lower = nullptr;
};

TEST_F(aux_sim_test, a_user_sets_the_outputs_reads_the_inputs_and_finds_the_settings_again)
{
    connect_instrument();
    aux_display_app *aux = open_aux();
    ASSERT_NE(aux, nullptr);
    ASSERT_TRUE(aux->is_built());

    // Its first show sends the factory pages of "last", the CH pages last.
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("CHDC2,0"), instrument_wait_ms));
    // Rows as the instrument has outputs: four AUX, and the panel's two CH rows.
    for (int row = 1; row <= 4; ++row) {
        EXPECT_TRUE(aux->findChild<QWidget *>(QStringLiteral("aux_out_widget_%1").arg(row))->isVisible()) << row;
        EXPECT_TRUE(aux->findChild<QWidget *>(QStringLiteral("aux_in_widget_%1").arg(row))->isVisible()) << row;
    }
    EXPECT_TRUE(aux->findChild<QWidget *>(QStringLiteral("ch_out_widget_2"))->isVisible());

    // A DC voltage typed into AUX output 2 reaches the instrument, whose AUX
    // input 2 then measures it.
    auto *dc = aux->findChild<QLineEdit *>(QStringLiteral("aux_out_output_edit_2"));
    ASSERT_NE(dc, nullptr);
    dc->selectAll();
    QTest::keyClicks(dc, QStringLiteral("1.5 V"));
    emit dc->editingFinished();
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("AXDC2,1.5"), instrument_wait_ms));
    EXPECT_TRUE(QTest::qWaitFor([&] { return text_of(aux, "aux_in_edit_2") == "1.500V"; }, instrument_wait_ms))
        << text_of(aux, "aux_in_edit_2").toStdString();
    EXPECT_EQ(text_of(aux, "aux_out_output_edit_2"), "1.500V");

    // Settings changed elsewhere are read back from the instrument.
    send_elsewhere("AXEX3,4;AXOS4,33;COFP1,25");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return text_of(aux, "aux_out_expand_edit_3").trimmed() == "4.000" &&
                   aux->findChild<QComboBox *>(QStringLiteral("aux_out_source_combobox_4"))->currentText() ==
                       "AUXIN1" &&
                   text_of(aux, "ch_out_offset_edit_1") == "+25.00 %";
        },
        instrument_wait_ms));
    // AUX output 4 now shows AUX input 1 as measured.
    EXPECT_TRUE(QTest::qWaitFor([&] { return text_of(aux, "aux_out_output_edit_4") == "0.000V"; },
                                instrument_wait_ms));

    // Closing saves what the instrument reported; reopening sends it back
    // over what was changed in between.
    close_aux();
    send_elsewhere("AXEX3,7");
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("AXEX3,7"), instrument_wait_ms));
    ASSERT_EQ(open_aux(), aux);
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("AXEX3,4"), instrument_wait_ms));
}

// A DC voltage typed beyond what an output gives reaches the instrument held
// to the output's limit of +-10.5 V, as its Result is shown; one stored
// beyond it is skipped, as any stored value out of its range.
TEST_F(aux_sim_test, a_dc_voltage_beyond_the_outputs_limit_goes_out_held_to_it_when_typed_and_never_from_a_page)
{
    connect_instrument();
    aux_display_app *aux = open_aux();
    ASSERT_NE(aux, nullptr);
    ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("CHDC2,0"), instrument_wait_ms));

    const struct {
        const char *field;
        const char *typed;
        const char *head;
        const char *sent;
        const char *shown;
    } typed_cases[] = {
        {"aux_out_output_edit_1", "12", "AXDC1,", "AXDC1,10.5", "10.500V"},
        {"aux_out_output_edit_2", "-1e3", "AXDC2,", "AXDC2,-10.5", "-10.500V"},
        {"ch_out_output_edit_1", "12", "CHDC1,", "CHDC1,10.5", "10.500V"},
    };
    for (const auto &c : typed_cases) {
        ASSERT_NO_FATAL_FAILURE(type_and_leave(aux, c.field, c.typed));
        EXPECT_EQ(next_command(QString::fromLatin1(c.head)).toStdString(), c.sent) << c.field;
        EXPECT_EQ(text_of(aux, c.field).toStdString(), c.shown) << c.field;
    }

    // A page of AUX output 3 stored with 12 V, as the typed value was before
    // it was held: the next instrument connected gets the page's other values,
    // and no DC voltage the output cannot give.
    close_aux();
    const auto page_of_output_3 = [] {
        return sqlite_instance()->page_load(QStringLiteral("DA2011"), QStringLiteral("2"), QStringLiteral("aux"),
                                            QStringLiteral("aux"), QStringLiteral("last"));
    };
    QMap<QString, QVariant> stored;
    const QMap<QString, QString> saved = page_of_output_3();
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        stored.insert(it.key(), it.value());
    stored.insert(QStringLiteral("aux_voltage"), QStringLiteral("12"));
    ASSERT_TRUE(sqlite_instance()->config_page_save(QStringLiteral("DA2011"), QStringLiteral("2"),
                                                    QStringLiteral("aux"), QStringLiteral("aux"),
                                                    QStringLiteral("last"), stored));
    communication_app *link = window->initializations()->link_controller();
    window->menu_bar()->device_disconnect_slot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->current_link_state() == communication_app::link_idle_poll; },
                                connect_wait_ms));
    connect_instrument();
    ASSERT_NE(open_aux(), nullptr);
    QString page_line;
    ASSERT_TRUE(da2011.wait_for_command_starting(QStringLiteral("AXEX3,"), instrument_wait_ms, &page_line));
    EXPECT_FALSE(page_line.contains(QStringLiteral("AXDC3,"))) << page_line.toStdString();
}

} // namespace
