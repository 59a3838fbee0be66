// The lock-in window's recording of demodulator records, with the recorder
// of the file-saving thread worked off in the test: the file, its header and
// column line, the batches and the ways a recording ends.

#include "lockin/lock_in_interface_app.h"

#include "panels/sample_rate_list.h"

#include "link/data_save_load_file_app.h"
#include "model/device_state_store.h"
#include "model/sys_config_types.h"
#include "tests/common/edited_instrument.h"
#include "tests/panels/panel_probe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QWeakPointer>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using request = save_sample_t<rxy_measure_info_t>;

// 1 MHz over 1000: 1000 records per second, so a batch every ten ticks.
constexpr qint32 divider_1_khz = 1000;
constexpr int ticks_per_batch = 10;

qint32 stored_record_flag()
{
    qint32 flag = -1;
    device_state_store_instance().get_lock_in_parameter(&flag, cfg_lock_in_record_switch, 0, 0);
    return flag;
}

QStringList recordings()
{
    return QDir().entryList({QStringLiteral("data_lock_in_*.csv")}, QDir::Files, QDir::Name);
}

// Demodulator batches of records numbered by r[0] from 0 on, 1 ms apart at
// the DA2011's clock. It keeps no batch it made, only a weak reference, so a
// test sees how many are still held elsewhere.
class numbered_batches
{
public:
    app_measure_batch_ptr next(int count)
    {
        QVector<rxy_measure_info_t> records(count);
        for (rxy_measure_info_t &record : records) {
            record = rxy_measure_info_t{};
            record.timestamp = uint64_t(numbered + 1) * 200000;
            record.r[0] = numbered++;
            record.osc_freq[0] = 1000.0;
        }
        const app_measure_batch_ptr batch = make_measure_batch(
            app_measure_signal_info_t::type_demodulator, records.constData(), size_t(count), sizeof(rxy_measure_info_t));
        made.append(batch);
        return batch;
    }
    int numbered_so_far() const { return numbered; }
    int held_elsewhere() const
    {
        return int(std::count_if(made.cbegin(), made.cend(),
                                 [](const QWeakPointer<app_measure_signal_info_t> &b) { return !b.isNull(); }));
    }

private:
    int numbered = 0;
    QVector<QWeakPointer<app_measure_signal_info_t>> made;
};

// r[0] of each data row of a lock-in recording (its RD1 column), in order.
QVector<double> recorded_numbers(const QString &name)
{
    QFile file(name);
    QVector<double> numbers;
    if (!file.open(QIODevice::ReadOnly))
        return numbers;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int i = 5; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            numbers.append(lines[i].split(',').value(1).toDouble());
    }
    return numbers;
}

// A docked lock-in app for the DA2011 whose recording requests reach a
// recorder, as the start-up wiring joins them.
class lock_in_recording_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(da2011.parsed_ok);
        for (const QString &name : recordings())
            QFile::remove(name);
        recorder.interface_build_slot(QString());
        app = new lock_in_interface_app(nullptr, QString());
        pane.addTab(app, QStringLiteral("Lock_in"));
        pane.show();
        app->interface_rebuild_slot(QString());
        QObject::connect(app, &lock_in_interface_app::app_sample_data_save_signal_send, &recorder,
                         &data_save_load_file_app::save_load_file_app_receive_data_packet_slot);
        QObject::connect(app, &lock_in_display_hs_manager::to_app_save_sample_data_signal,
                         [this](const request &sent) { requests.append(sent); });
        const qint32 divider = divider_1_khz;
        device_state_store_instance().set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
    }
    void TearDown() override
    {
        app->stop_recording();
        recorder.process_save_queue();
    }

    // One window tick that brought `count` records.
    void tick_with_records(int count)
    {
        QVector<rxy_measure_info_t> records(count);
        for (rxy_measure_info_t &record : records) {
            record = rxy_measure_info_t{};
            record.timestamp = next_timestamp += 1000;
            record.r[0] = 0.001 * double(next_timestamp);
            record.osc_freq[0] = 1000.0;
        }
        app->append_save_samples(records);
        app->flush_control_status();
    }

    // (action, samples) of each request sent, in order.
    QVector<QPair<int, int>> sent() const
    {
        QVector<QPair<int, int>> shape;
        for (const request &r : requests)
            shape.append({r.action, r.samples.size()});
        return shape;
    }

    QString record_button_state() const
    {
        return text_of(app->ui_manager().sample_rate_rows.value(0)->findChild<QWidget *>(QStringLiteral("record_button_1")));
    }

    edited_instrument da2011{"da2011_capability.json"};
    data_save_load_file_app recorder;
    QTabWidget pane;
    lock_in_interface_app *app = nullptr;
    QVector<request> requests;
    uint64_t next_timestamp = 0;
};

// Read back with Python's csv module: five header lines, the column line of
// eight demodulator groups, and rows of as many fields.
TEST_F(lock_in_recording_test, a_recording_writes_header_column_line_and_rows_that_line_up)
{
    app->save_slot(true);
    ASSERT_TRUE(app->is_recording());
    ASSERT_EQ(recordings().size(), 1);
    EXPECT_EQ(stored_record_flag(), 1);
    EXPECT_EQ(record_button_state(), "checked");

    for (int tick = 0; tick < 2 * ticks_per_batch + 5; ++tick)
        tick_with_records(3);
    app->flush_control_status(); // a tick without records counts for nothing
    EXPECT_EQ(sent(), (QVector<QPair<int, int>>{{save_action_write, 0}, {save_action_write, 30}, {save_action_write, 30}}));

    // The stop sends the last five ticks' records before the close.
    app->save_slot(false);
    EXPECT_FALSE(app->is_recording());
    EXPECT_EQ(stored_record_flag(), 0);
    EXPECT_EQ(sent().mid(3), (QVector<QPair<int, int>>{{save_action_write, 15}, {save_action_close, 0}}));
    recorder.process_save_queue();

    const QString name = recordings().value(0);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.value(1), "Demod 1~8");
    EXPECT_TRUE(lines.value(4).startsWith("Timestamp(s),RD1,XD1,YD1,ThetaD1,RD2,"));
    EXPECT_TRUE(lines.value(4).endsWith(",ThetaD8,OSC1,OSC2"));
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral(LOCKIN_LINK_TEST_DIR "/read_recording.py"), name,
                                             QStringLiteral("Module: Lock In"), QStringLiteral("35"),
                                             QStringLiteral("35"), QStringLiteral("75")});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAll().toStdString();
}

TEST_F(lock_in_recording_test, a_second_start_makes_no_second_file_and_a_file_not_created_shows_no_recording)
{
    app->save_slot(true);
    app->save_slot(true);
    EXPECT_EQ(recordings().size(), 1);
    EXPECT_EQ(sent(), (QVector<QPair<int, int>>{{save_action_write, 0}}));
    app->save_slot(false);
    requests.clear();

    const QString working = QDir::currentPath();
    {
        QTemporaryDir gone;
        ASSERT_TRUE(QDir::setCurrent(gone.path()));
        ASSERT_TRUE(gone.remove());
        app->save_slot(true);
    }
    QDir::setCurrent(working);
    EXPECT_FALSE(app->is_recording());
    EXPECT_EQ(stored_record_flag(), 0);
    EXPECT_EQ(record_button_state(), "unchecked");
    EXPECT_TRUE(requests.isEmpty());
    tick_with_records(3);
    EXPECT_TRUE(requests.isEmpty());
}

// A rebuild for a new description, closing the window and a failed write
// each end the recording; what was collected goes out first where the file
// can still take it.
TEST_F(lock_in_recording_test, a_rebuild_a_close_and_a_failed_write_each_end_the_recording)
{
    const struct {
        const char *what;
        std::function<void(lock_in_interface_app *, QIODevice *)> end;
        QVector<QPair<int, int>> last_requests;
    } cases[] = {
        {"rebuild", [](lock_in_interface_app *a, QIODevice *) { a->interface_rebuild_slot(QString()); },
         {{save_action_write, 9}, {save_action_close, 0}}},
        {"close", [](lock_in_interface_app *a, QIODevice *) { a->close(); }, {{save_action_write, 9}, {save_action_close, 0}}},
        {"failed write",
         [](lock_in_interface_app *a, QIODevice *file) {
             a->save_file_write_fail_slot(file, QStringLiteral("data_lock_in_1.csv"),
                                          QStringLiteral("No space left on device"));
         },
         {{save_action_close, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        requests.clear();
        app->save_slot(true);
        ASSERT_TRUE(app->is_recording());
        for (int tick = 0; tick < 3; ++tick)
            tick_with_records(3);
        c.end(app, requests.first().file);
        EXPECT_FALSE(app->is_recording());
        EXPECT_EQ(stored_record_flag(), 0);
        EXPECT_EQ(sent().mid(1), c.last_requests);
        EXPECT_EQ(requests.last().file, requests.first().file);
        recorder.process_save_queue();
    }
    // Only the failed write was told, in a box over the window.
    auto *box = app->findChild<QMessageBox *>(QStringLiteral("write_failure_box"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->windowTitle(), "Recording Stopped");
    EXPECT_EQ(box->text(), "The file data_lock_in_1.csv could not be written (No space left on device), so the "
                           "recording has stopped. The rows written before are kept in the file.");
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Another file's failure is not this recording's, and nothing is told.
    app->save_slot(true);
    QFile other;
    app->save_file_write_fail_slot(&other, QStringLiteral("other.csv"), QStringLiteral("No space left on device"));
    EXPECT_TRUE(app->is_recording());
    EXPECT_EQ(app->findChild<QMessageBox *>(QStringLiteral("write_failure_box")), nullptr);
}

// Marking the window unbuilt stops a recording the way a rebuild does: the
// rows collected are sent, then the file is closed; ticks then record nothing.
TEST_F(lock_in_recording_test, clearing_the_built_state_ends_the_recording_with_its_rows_written)
{
    app->save_slot(true);
    ASSERT_TRUE(app->is_recording());
    for (int tick = 0; tick < 3; ++tick)
        tick_with_records(3);
    app->clear_built_state();
    EXPECT_FALSE(app->is_recording());
    EXPECT_EQ(stored_record_flag(), 0);
    EXPECT_EQ(sent(), (QVector<QPair<int, int>>{{save_action_write, 0}, {save_action_write, 9}, {save_action_close, 0}}));
    tick_with_records(3);
    EXPECT_EQ(sent().size(), 3);
    recorder.process_save_queue();
}

// Without a recording the tick reads no record, so no batch waits for it,
// however many come between two ticks; a recording holds every batch until
// the tick that takes its records.
TEST_F(lock_in_recording_test, only_a_recording_window_holds_batches_until_its_tick)
{
    numbered_batches stream;
    for (int batch = 0; batch < 20; ++batch)
        app->app_receive_measure_data_slot(stream.next(500));
    EXPECT_EQ(stream.held_elsewhere(), 0);
    EXPECT_EQ(app->intake().held(), 0);

    app->save_slot(true);
    ASSERT_TRUE(app->is_recording());
    for (int batch = 0; batch < 20; ++batch)
        app->app_receive_measure_data_slot(stream.next(500));
    EXPECT_EQ(stream.held_elsewhere(), 20);
    EXPECT_EQ(app->intake().held(), 20 * 500);
    app->flush_control_status();
    EXPECT_EQ(stream.held_elsewhere(), 0);
    EXPECT_EQ(app->records_since_batch(), 20 * 500);

    app->save_slot(false);
    app->app_receive_measure_data_slot(stream.next(500));
    EXPECT_EQ(stream.held_elsewhere(), 0);
}

// Several batches per tick, across the ticks of several file batches: the
// file holds every record that came while recording, each once, in order;
// none from before the start or after the stop.
TEST_F(lock_in_recording_test, every_record_that_came_while_recording_reaches_the_file_in_order)
{
    numbered_batches stream;
    app->app_receive_measure_data_slot(stream.next(4));
    app->flush_control_status();
    app->app_receive_measure_data_slot(stream.next(4));

    app->save_slot(true);
    ASSERT_TRUE(app->is_recording());
    const int first_recorded = stream.numbered_so_far();
    for (int tick = 0; tick < 2 * ticks_per_batch + 3; ++tick) {
        for (int batch = 0; batch < tick % 4; ++batch)
            app->app_receive_measure_data_slot(stream.next(1 + tick));
        app->flush_control_status();
    }
    const int last_recorded = stream.numbered_so_far() - 1;
    app->save_slot(false);
    app->app_receive_measure_data_slot(stream.next(3));
    app->flush_control_status();
    recorder.process_save_queue();

    QVector<double> expected;
    for (int n = first_recorded; n <= last_recorded; ++n)
        expected.append(n);
    ASSERT_EQ(recordings().size(), 1);
    EXPECT_EQ(recorded_numbers(recordings().value(0)), expected);
}

} // namespace
