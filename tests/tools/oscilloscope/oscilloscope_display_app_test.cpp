// The oscilloscope's display app: its stream switches "OSON", raw-sample
// batches only, commands of sender type 6 and snapshot requests of 16-byte
// rows. What every display app shares is tested with display_app_core.

#include "tools/oscilloscope/oscilloscope_display_app.h"
#include "tests/common/serve_save_requests.h"
#include "tests/common/edited_instrument.h"
#include "tests/tools/oscilloscope/oscilloscope_test_support.h"
#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/oscilloscope/osci_menu.h"

#include "link/data_save_load_file_app.h"
#include "model/device_state_store.h"
#include "model/sys_config_types.h"
#include "toolkit/qcustomplot_header.h"
#include "toolkit/read_back_filter.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

namespace {

constexpr int capture_length = 64;

QString describe(const app_event_list &events)
{
    QStringList parts;
    for (const auto &event : events)
        parts << QStringLiteral("%1 %2").arg(int(event.first)).arg(event.second);
    return parts.join(QStringLiteral(", "));
}

class oscilloscope_display_app_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int32_t value = capture_length;
        store.set_oscilloscope_parameter(&value, cfg_scope_length, 0);
        value = 8;
        store.set_oscilloscope_parameter(&value, cfg_scope_rate_divider, 0);
        app = new oscilloscope_display_app(&owner, QString());
        app->hide();
        QObject::connect(app, &oscilloscope_display_app::oson_open_signal_sned, [this] { log << "OSON open"; });
        QObject::connect(app, &oscilloscope_display_app::oson_close_signal_sned, [this] { log << "OSON close"; });
        QObject::connect(app, &oscilloscope_display_app::to_manager_event_signal,
                         [this](const app_event_list &events) { log << "pages " + describe(events); });
        QObject::connect(app, &oscilloscope_display_app::app_event_signal_send, [this](const app_config_signal_info_t &r) {
            log << QStringLiteral("record %1: %2").arg(r.type).arg(describe(r.events));
        });
        QObject::connect(app, &oscilloscope_display_app::app_sample_data_save_signal_send,
                         [this](const app_save_signal_info_t &request) { saved << request; });
    }
    void TearDown() override
    {
        // The recorder owns the snapshot files it was sent.
        serve_save_requests(saved);
    }
    void dock_and_show()
    {
        tabs.addTab(app, QStringLiteral("Scope"));
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }
    void tick()
    {
        app->display_refresh_tick();
        QCoreApplication::sendPostedEvents();
    }
    // The panel shows what the store holds once it was reported six times,
    // a tick each, and the window takes that at the tick after.
    void panel_follows_store()
    {
        // What the store holds came in blocks the instrument wrote after any
        // command sent: the one on its way as a command went, and one more.
        device_state_store().count_config_block();
        device_state_store().count_config_block();
        for (int report = 0; report <= read_back_filter::reports_to_apply; ++report)
            tick();
    }
    static QSharedPointer<app_measure_signal_info_t> batch(int32_t type, const QVector<scope_measure_info_t> &samples,
                                                           size_t record_bytes = sizeof(scope_measure_info_t))
    {
        return make_measure_batch(type, samples.constData(), size_t(samples.size()), record_bytes);
    }
    int drawn_points() const { return app->chart_interaction().graph()->dataCount(); }

    edited_instrument da2011{"da2011_capability.json"};
    device_state_store store;
    QWidget owner;
    QTabWidget tabs;
    oscilloscope_display_app *app = nullptr;
    QStringList log;
    QVector<app_save_signal_info_t> saved;
};

TEST_F(oscilloscope_display_app_test, its_show_starts_the_raw_sample_stream_once_and_its_close_stops_it)
{
    dock_and_show();
    app->show();
    EXPECT_EQ(log, QStringList({"pages 2 last", "OSON open"}));
    log.clear();
    app->close();
    EXPECT_EQ(log, QStringList({"pages 1 last", "OSON close"}));
    log.clear();
    app->close(); // no show in between: its page is saved, the stream left alone
    EXPECT_EQ(log, QStringList({"pages 1 last"}));
}

TEST_F(oscilloscope_display_app_test, a_shown_window_draws_only_whole_raw_sample_batches)
{
    app->interface_build_slot(QString());
    const QVector<scope_measure_info_t> samples = sine_samples(capture_length, 32);
    app->oscilloscope_display_app_receive_packet_slot(batch(app_measure_signal_info_t::type_raw_sample, samples));
    dock_and_show();
    tick();
    EXPECT_EQ(drawn_points(), 0); // the batch came before the show
    panel_follows_store();

    QSharedPointer<app_measure_signal_info_t> short_batch = batch(app_measure_signal_info_t::type_raw_sample, samples);
    short_batch->size -= 1;
    for (const auto &received : {batch(app_measure_signal_info_t::type_demodulator, samples), short_batch,
                                 QSharedPointer<app_measure_signal_info_t>()}) {
        app->oscilloscope_display_app_receive_packet_slot(received);
        tick();
        EXPECT_EQ(drawn_points(), 0);
    }
    app->oscilloscope_display_app_receive_packet_slot(batch(app_measure_signal_info_t::type_raw_sample, samples));
    device_state_store().count_config_block(); // the instrument's report after them
    tick();
    EXPECT_EQ(drawn_points(), capture_length / 2);
}

TEST_F(oscilloscope_display_app_test, panel_commands_and_snapshots_leave_in_the_oscilloscopes_formats)
{
    app->interface_build_slot(QString());
    dock_and_show();
    log.clear();
    osci_menu *menu = app->ui_manager()->menu();
    menu->findChild<QComboBox *>(QStringLiteral("sample_rate_value_tab_combobox"))->setCurrentIndex(3);
    EXPECT_EQ(log, QStringList({"record 6: 3 OSSI8"}));
    panel_follows_store(); // the store's length: the chart draws what the panel shows

    app->oscilloscope_display_app_receive_packet_slot(
        batch(app_measure_signal_info_t::type_raw_sample, sine_samples(capture_length, 32)));
    device_state_store().count_config_block(); // the instrument's report after them
    tick();
    menu->findChild<QPushButton *>(QStringLiteral("save_file_button_tab"))->click();
    tick();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].action, save_action_write);
    EXPECT_EQ(saved[0].module, save_module_oscilloscope);
    EXPECT_EQ(saved[0].data.size(), capture_length / 2 * 16);
    EXPECT_EQ(saved[1].action, save_action_close);
    EXPECT_TRUE(saved[1].data.isEmpty());
    EXPECT_EQ(saved[1].file, saved[0].file);

    // The recorder's failure report reaches the window through the app, and
    // the user reads over the window which export failed, and why.
    QTextEdit *path = menu->findChild<QTextEdit *>(QStringLiteral("save_path_text_tab"));
    const QString shown_path = path->toPlainText();
    EXPECT_FALSE(shown_path.isEmpty());
    const QString file_name = qobject_cast<QFile *>(saved[0].file)->fileName();
    EXPECT_EQ(file_name.toStdString(), shown_path.toStdString()) << "named with its folder";
    app->save_file_write_fail_slot(saved[0].file, file_name, QStringLiteral("No space left on device"));
    EXPECT_TRUE(path->toPlainText().isEmpty());
    auto *box = app->findChild<QMessageBox *>(QStringLiteral("write_failure_box"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), "Export Failed");
    EXPECT_EQ(box->text().toStdString(),
              ("The file " + shown_path + " could not be written (No space left on device), so the export is incomplete.")
                  .toStdString());
    box->close();
}

} // namespace
