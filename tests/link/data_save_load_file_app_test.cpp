#include "link/data_save_load_file_app.h"
#include "link/data_save_load_file_thread.h"

#include "message_capture.h"
#include "recorder_fixture.h"
#include "tests/common/record_vector.h"
#include "tests/common/hang_watchdog.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uint64_t tick_wrap = uint64_t(1) << 40;

using recorder_test = recorder_fixture;

// While it lives, writes of this process that would grow a file past
// `limit_bytes` fail as on a full disk: the kernel takes what fits, then
// refuses the rest.
class full_disk_at {
public:
    explicit full_disk_at(qint64 limit_bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{rlim_t(limit_bytes), saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~full_disk_at()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous_handler);
    }

private:
    rlimit saved{};
    void (*previous_handler)(int) = nullptr;
};

// What the process writes to standard error while it lives.
class stderr_capture {
public:
    stderr_capture()
    {
        file.open();
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        dup2(file.handle(), STDERR_FILENO);
    }
    ~stderr_capture() { restore(); }
    QString text()
    {
        restore();
        file.seek(0);
        return QString::fromUtf8(file.readAll());
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        saved = -1;
    }
    QTemporaryFile file;
    int saved = -1;
};

// The lock-in window writes its column line for the demodulators the
// description lists; the rows carry the same groups, whatever the model.
TEST_F(recorder_test, lock_in_rows_carry_one_group_per_demodulator_the_description_lists)
{
    struct model_case {
        const char *model;
        int listed;
        int demodulators;
    };
    for (const model_case c : {model_case{"DA2011", 8, 8}, model_case{"VA2041", 6, 6}, model_case{"DA2011", 4, 4},
                               model_case{"", 0, 0}, model_case{"DA2011", 12, 8}}) {
        use_instrument(c.model, 1e6, c.listed);
        QFile *file = start(save_module_lock_in);
        const QString name = file->fileName();
        const QVector<rxy_measure_info_t> records = record_vector({xy_record(100, 0.25), xy_record(1100, -3.5)});
        queue_samples(file, save_module_lock_in, records);
        queue_close(file);
        app.process_save_queue();

        const QStringList rows = rows_of(name);
        ASSERT_EQ(rows.size(), 2) << c.model;
        EXPECT_EQ(rows[0], lock_in_row(0.0, records[0], c.demodulators)) << c.model;
        EXPECT_EQ(rows[1], lock_in_row(0.001, records[1], c.demodulators)) << c.model;
        EXPECT_EQ(rows[0].split(',').size(), 3 + 4 * c.demodulators);
        QFile::remove(name);
    }
}

// Batch after batch goes through one row buffer: a short batch after a long
// one carries nothing of it, and rows far longer than usual (a phase of
// 1e300 takes 310 digits in fixed form) grow the buffer without losing a byte.
TEST_F(recorder_test, every_batch_writes_exactly_its_own_rows)
{
    use_instrument(QStringLiteral("DA2011"), 1e6, 8);
    QFile *file = start(save_module_lock_in);
    const QString name = file->fileName();
    QVector<rxy_measure_info_t> long_batch;
    for (int i = 0; i < 400; ++i)
        long_batch.append(xy_record(1000 * uint64_t(i + 1), 0.5 + i));
    rxy_measure_info_t huge = xy_record(500000, 2.0);
    for (double &theta : huge.theta)
        theta = -1e300;
    const QVector<QVector<rxy_measure_info_t>> batches = {
        long_batch, record_vector({xy_record(410000, 7.0)}), QVector<rxy_measure_info_t>(300, huge),
        record_vector({xy_record(900000, 1.0)})};
    QStringList expected;
    double seconds = 0.0;
    uint64_t previous = long_batch.first().timestamp;
    for (const QVector<rxy_measure_info_t> &batch : batches) {
        queue_samples(file, save_module_lock_in, batch);
        for (const rxy_measure_info_t &record : batch) {
            seconds += double(record.timestamp - previous) / 1e6;
            previous = record.timestamp;
            expected << lock_in_row(seconds, record, 8);
        }
    }
    queue_close(file);
    app.process_save_queue();

    const QStringList rows = rows_of(name);
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i], expected[i]) << "row " << i;
}

TEST_F(recorder_test, numbers_are_written_as_qt_writes_them)
{
    const double values[] = {0.0, -0.0, 1.0, -1.5, 1e-300, 5e-324, 1e300, -5e-10, 9.9999999995,
                             123456.789, std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    QVector<scope_measure_info_t> pairs;
    for (double v : values)
        pairs.append({v, -v});
    QFile *file = start(save_module_fft);
    const QString name = file->fileName();
    queue_samples(file, save_module_fft, pairs);
    app.process_save_queue();

    QStringList expected;
    for (double v : values)
        expected << e9(v) + ',' + e9(-v);
    EXPECT_EQ(rows_of(name), expected);

    // Phases and oscillator frequencies use the fixed form.
    use_instrument("VA2041", 1e6);
    QFile *lock_in = start(save_module_lock_in);
    const QString lock_in_name = lock_in->fileName();
    QVector<rxy_measure_info_t> records;
    for (double v : values) {
        rxy_measure_info_t record = xy_record(5, 1.0);
        record.theta[0] = v;
        record.osc_freq[1] = v;
        records.append(record);
    }
    queue_samples(lock_in, save_module_lock_in, records);
    app.process_save_queue();
    const QStringList rows = rows_of(lock_in_name);
    ASSERT_EQ(rows.size(), records.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], lock_in_row(0.0, records[i], 6)) << values[i];
}

TEST_F(recorder_test, pair_rows_are_exact_for_scope_fft_and_spectrum)
{
    for (int module : {save_module_oscilloscope, save_module_fft, save_module_spectrum}) {
        QFile *file = start(module);
        const QString name = file->fileName();
        queue_samples(file, module, QVector<scope_measure_info_t>{{1.5, -0.25}, {0.0, 12345.678}});
        queue_close(file);
        app.process_save_queue();
        EXPECT_EQ(file_bytes(name).split('\n').mid(5).join('\n'),
                  QByteArray("1.500000000e+00,-2.500000000e-01\n0.000000000e+00,1.234567800e+04\n"))
            << module;
    }
}

struct time_case {
    const char *name;
    std::vector<std::vector<uint64_t>> batches; // ticks of the records of each request
    std::vector<double> seconds;                // time column of every row
};

class lock_in_time_test : public recorder_fixture, public ::testing::WithParamInterface<time_case> {};

TEST_P(lock_in_time_test, time_column_counts_ticks_since_the_first_record_of_the_file)
{
    QFile *file = start(save_module_lock_in);
    const QString name = file->fileName();
    for (const std::vector<uint64_t> &batch : GetParam().batches) {
        QVector<rxy_measure_info_t> records;
        for (uint64_t tick : batch)
            records.append(xy_record(tick, 1.0));
        queue_samples(file, save_module_lock_in, records);
    }
    app.process_save_queue();
    const QStringList rows = rows_of(name);
    ASSERT_EQ(rows.size(), int(GetParam().seconds.size()));
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].section(',', 0, 0), e9(GetParam().seconds[size_t(i)])) << i;
}

INSTANTIATE_TEST_SUITE_P(
    tick_words, lock_in_time_test,
    ::testing::Values(
        time_case{"first_record_is_zero", {{5000, 6000, 8000}}, {0.0, 0.001, 0.003}},
        time_case{"second_batch_continues", {{5000, 6000}, {7500}}, {0.0, 0.001, 0.0025}},
        time_case{"counter_wraps_at_40_bits", {{tick_wrap - 500, 500}}, {0.0, 0.001}},
        time_case{"bits_above_40_are_ignored", {{(uint64_t(1) << 45) | 100, 1100}}, {0.0, 0.001}}),
    [](const ::testing::TestParamInfo<time_case> &info) { return std::string(info.param.name); });

TEST_F(recorder_test, a_new_or_reopened_lock_in_file_starts_at_time_zero)
{
    QFile *first = start(save_module_lock_in);
    const QString first_name = first->fileName();
    queue_samples(first, save_module_lock_in, record_vector({xy_record(1000, 1), xy_record(2000, 1)}));
    // A second window's file replaces it as the current lock-in file.
    QFile *second = start(save_module_lock_in);
    const QString second_name = second->fileName();
    queue_samples(second, save_module_lock_in, record_vector({xy_record(9000, 1), xy_record(9500, 1)}));
    queue_close(second);
    QFile *third = start(save_module_lock_in);
    const QString third_name = third->fileName();
    queue_samples(third, save_module_lock_in, record_vector({xy_record(20000, 1)}));
    app.process_save_queue();

    EXPECT_EQ(rows_of(first_name)[1].section(',', 0, 0), e9(0.001));
    EXPECT_EQ(rows_of(second_name)[0].section(',', 0, 0), e9(0.0));
    EXPECT_EQ(rows_of(second_name)[1].section(',', 0, 0), e9(0.0005));
    EXPECT_EQ(rows_of(third_name)[0].section(',', 0, 0), e9(0.0));
}

// Resetting the lock-in time base alone makes the next row of the same file
// read 0 s again; without it the time goes on counting.
TEST_F(recorder_test, lock_in_time_base_reset_starts_the_file_time_again)
{
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "no reset");
        file_save_load_manager manager;
        manager.refresh_description();
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        manager.select_file(&file, save_module_lock_in);
        manager.format_lock_in_rows(record_vector({xy_record(5000, 1), xy_record(6000, 1)}));
        if (reset)
            manager.reset_lock_in_time_base();
        const QByteArray rows = manager.format_lock_in_rows(record_vector({xy_record(8000, 1)}));
        EXPECT_EQ(QString::fromLatin1(rows).section(',', 0, 0), e9(reset ? 0.0 : 0.003));
    }
}

TEST_F(recorder_test, without_a_dds_clock_times_stay_zero_and_each_batch_warns_once)
{
    use_instrument("DA2011", 0.0);
    message_capture messages;
    QFile *file = start(save_module_lock_in);
    const QString name = file->fileName();
    queue_samples(file, save_module_lock_in, record_vector({xy_record(1, 1), xy_record(500, 1)}));
    queue_samples(file, save_module_lock_in, record_vector({xy_record(900, 1)}));
    app.process_save_queue();
    EXPECT_EQ(messages.count("file_save_load_manager timestamp dds_clk is invalid: 0"), 2);
    EXPECT_EQ(log_text().count("WARN  : 'measurement files: DDS clock 0 is invalid"), 1) << log_text().toStdString();
    for (const QString &row : rows_of(name))
        EXPECT_EQ(row.section(',', 0, 0), e9(0.0));
}

// Every column counts from the file's earliest sample: one instant reads
// alike in all of them.
TEST_F(recorder_test, plotter_rows_give_every_graph_the_files_one_time_base)
{
    QFile *file = start(save_module_plotter);
    const QString name = file->fileName();
    const plotter_series_points long_graph = {{1000, 1.0}, {3000, 2.0}, {4000, 3.0}};
    queue_samples(file, save_module_plotter, QVector<plotter_series_points>{long_graph, {{50000, -1.0}}});
    // Next batch: both graphs go on; a third graph appears on the same time base.
    queue_samples(file, save_module_plotter,
                  QVector<plotter_series_points>{{{5000, 4.0}}, {{51000, -2.0}}, {{70000, 9.0}}});
    app.process_save_queue();

    const QStringList rows = rows_of(name);
    const QStringList expected = {
        "0.000000000e+00,1.000000000e+00,4.900000000e-02,-1.000000000e+00",
        "2.000000000e-03,2.000000000e+00,,",
        "3.000000000e-03,3.000000000e+00,,",
        "4.000000000e-03,4.000000000e+00,5.000000000e-02,-2.000000000e+00,6.900000000e-02,9.000000000e+00",
    };
    EXPECT_EQ(rows, expected);

    // A new plotter file starts its time base again, at its earliest sample
    // whichever graph holds it, across the wrap of the 40-bit counter.
    QFile *next = start(save_module_plotter);
    const QString next_name = next->fileName();
    const qint64 before_wrap = (qint64(1) << 40) - 1000;
    queue_samples(next, save_module_plotter, QVector<plotter_series_points>{{{2000, 5.0}}, {{before_wrap, -3.0}}});
    app.process_save_queue();
    EXPECT_EQ(rows_of(next_name),
              QStringList{"3.000000000e-03,5.000000000e+00,0.000000000e+00,-3.000000000e+00"});
}

// Every write the recorder makes to a device, by its size.
class write_log_buffer : public QBuffer {
public:
    QVector<QByteArray> writes;

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        writes.append(QByteArray(data, int(size)));
        return QBuffer::writeData(data, size);
    }
};

// A plotter export at the buffers' cap is hundreds of megabytes of text:
// it reaches the file as it is formatted, in pieces that end at a row end,
// after the note its window gave (the line before the rows). A disk that
// fills up keeps the pieces before, whole rows only, and is told once.
TEST_F(recorder_test, a_plotter_export_is_written_in_bounded_pieces_of_whole_rows_after_its_note)
{
    constexpr int points = 100000; // about 3 MB of rows
    plotter_series_points graph;
    for (int i = 0; i < points; ++i)
        graph.append({qint64(i) * 1000, 0.125 * i});
    save_sample_t<plotter_series_points> save;
    save.module = save_module_plotter;
    save.text = QStringLiteral("Note: held 0.1 s");
    save.samples = {graph};

    // The recorder owns the device once a request names it.
    auto *device = new write_log_buffer;
    ASSERT_TRUE(device->open(QIODevice::WriteOnly));
    save.file = device;
    app.save_load_file_app_receive_data_packet_slot(to_app_save_signal_info(save));
    app.process_save_queue();
    const QVector<QByteArray> writes = device->writes;
    const QByteArray written = device->data();
    queue_close(device);
    app.process_save_queue();
    ASSERT_GT(writes.size(), 2);
    EXPECT_EQ(writes.first(), "Note: held 0.1 s\n");
    int rows = 0;
    for (const QByteArray &piece : writes.mid(1)) {
        EXPECT_LE(piece.size(), 2 << 20);
        EXPECT_TRUE(piece.endsWith('\n'));
        rows += piece.count('\n');
    }
    EXPECT_EQ(rows, points);
    EXPECT_EQ(written.split('\n').at(points), "9.999900000e+01,1.249987500e+04");

    QSignalSpy stopped(&app, &data_save_load_file_app::save_load_file_app_write_fail_signal);
    QFile *file = start(save_module_plotter);
    const QString name = file->fileName();
    save.file = file;
    {
        full_disk_at disk(QFileInfo(name).size() + written.size() / 2);
        app.save_load_file_app_receive_data_packet_slot(to_app_save_signal_info(save));
        app.process_save_queue();
    }
    EXPECT_FALSE(file->isOpen());
    ASSERT_EQ(stopped.count(), 1);
    const QStringList kept = rows_of(name);
    ASSERT_GT(kept.size(), 1);
    EXPECT_EQ(kept.first(), "Note: held 0.1 s");
    EXPECT_EQ(kept.last().count(','), 1);
}

TEST_F(recorder_test, sweep_rows_carry_the_raw_time_stamp_and_the_noise_slots_of_the_model)
{
    sweep_measure_info_t point;
    std::memset(&point, 0, sizeof point);
    for (int j = 0; j < 8; ++j) {
        point.r[j] = j + 1;
        point.x[j] = -(j + 1);
        point.y[j] = 0.5 * j;
        point.theta[j] = 10.0 * j;
        point.x_noise[j] = 100 + j;
        point.y_noise[j] = 200 + j;
    }
    // Noise densities far below 1e-9 keep their significant digits.
    point.y_noise[0] = 3.25e-12;
    point.x_noise[4] = 1.23456789012345e-15;
    point.osc_freq[0] = 1e3;
    point.osc_freq[1] = 2e3;
    point.timestamp = 1234567890123ULL;

    struct model_case {
        const char *model;
        int demodulators;
        const char *noise;
    };
    for (const model_case c : {model_case{"DA2011", 8, "100,3.25e-12,1.23456789012345e-15,204"},
                               model_case{"ZA2042", 6, "100,3.25e-12"}}) {
        use_instrument(c.model, 1e6);
        QFile *file = start(save_module_sweep);
        const QString name = file->fileName();
        queue_samples(file, save_module_sweep, record_vector({point}));
        app.process_save_queue();

        QStringList expected{"1234567890123"};
        for (int j = 0; j < c.demodulators; ++j)
            expected << e9(j + 1) << e9(-(j + 1)) << e9(0.5 * j) << f9(10.0 * j);
        expected << c.noise << "1000.000000000" << "2000.000000000";
        EXPECT_EQ(rows_of(name), QStringList{expected.join(',')}) << c.model;
        QFile::remove(name);
    }
}

TEST(save_request_test, conversion_cuts_fields_to_bytes_and_packs_the_samples)
{
    QFile file;
    save_sample_t<plotter_series_points> save;
    save.save_enable = 1;
    save.tick_count = 17;
    save.file = &file;
    save.action = 256 + save_action_close;
    save.reserved = 0;
    save.module = 256 + save_module_plotter;
    save.text = QStringLiteral("graphs");
    app_save_signal_info_t request = to_app_save_signal_info(save);
    EXPECT_EQ(request.file, &file);
    EXPECT_EQ(int(request.action), save_action_close);
    EXPECT_EQ(int(request.module), save_module_plotter);
    EXPECT_EQ(request.text, QStringLiteral("graphs"));
    // A plotter request without series holds the zero count, one empty series
    // its count 1 and the point count 0, all little-endian.
    EXPECT_EQ(request.data, QByteArray::fromHex("00000000"));
    save.samples = {{}};
    EXPECT_EQ(to_app_save_signal_info(save).data, QByteArray::fromHex("0100000000000000"));

    save.samples = {{{5, 1.0}}, {}};
    request = to_app_save_signal_info(save);
    lock_in_math::series_list unpacked;
    lock_in_math::deserialize_series_lists(request.data, unpacked);
    EXPECT_EQ(unpacked, save.samples);
}

TEST_F(recorder_test, requests_without_rows_leave_the_file_untouched)
{
    QFile *file = start(save_module_oscilloscope);
    const QString name = file->fileName();
    const QVector<scope_measure_info_t> pairs = {{1, 2}};
    QByteArray packed;
    lock_in_math::pack_adc_samples(pairs, packed);
    queue(file, save_module_pid, packed);                       // nothing records PID data
    queue(file, 7, packed);                                     // no such module
    queue(file, save_module_oscilloscope, packed, 1);           // no such action
    queue(file, save_module_oscilloscope, packed.left(15));     // not a whole record
    queue(file, save_module_lock_in, packed);                   // 16 bytes are no lock-in record
    queue(nullptr, save_module_oscilloscope, packed);           // no file
    app.process_save_queue();
    EXPECT_TRUE(rows_of(name).isEmpty());
    EXPECT_TRUE(file->isOpen());
}

TEST_F(recorder_test, one_step_writes_every_queued_request_in_order)
{
    QFile *file = start(save_module_spectrum);
    const QString name = file->fileName();
    for (int batch = 0; batch < 5; ++batch)
        queue_samples(file, save_module_spectrum, QVector<scope_measure_info_t>{{double(batch), 0.0}});
    QPointer<QFile> watched(file);
    queue_close(file);
    EXPECT_FALSE(app.idle());
    app.process_save_queue();
    EXPECT_TRUE(app.idle());

    const QStringList rows = rows_of(name);
    ASSERT_EQ(rows.size(), 5);
    for (int batch = 0; batch < 5; ++batch)
        EXPECT_TRUE(rows[batch].startsWith(e9(batch) + ',')) << batch;
    // The close request was the last that named the file; the recorder released it.
    EXPECT_TRUE(watched.isNull());
}

// Closing a file at once first writes the rows already queued for it, in
// order; a close request among them releases the file; other files' requests
// wait for the step.
TEST_F(recorder_test, direct_close_writes_the_file_s_queued_rows_first_and_leaves_other_files_queued)
{
    for (const bool close_queued : {false, true}) {
        SCOPED_TRACE(close_queued ? "close request queued" : "no close request queued");
        QFile *file = start(save_module_oscilloscope);
        QFile *other = start(save_module_fft);
        const QString name = file->fileName();
        const QString other_name = other->fileName();
        app.process_save_queue();
        for (int batch = 0; batch < 3; ++batch) {
            queue_samples(file, save_module_oscilloscope, QVector<scope_measure_info_t>{{double(batch), 1.0}});
            queue_samples(other, save_module_fft, QVector<scope_measure_info_t>{{double(batch), 2.0}});
        }
        if (close_queued)
            queue_close(file);
        QPointer<QFile> watched(file);

        app_save_signal_info_t request;
        request.file = file;
        request.module = save_module_oscilloscope;
        app.close_file_of_request(request);

        const QStringList rows = rows_of(name);
        ASSERT_EQ(rows.size(), 3);
        for (int batch = 0; batch < 3; ++batch)
            EXPECT_EQ(rows[batch], e9(batch) + ',' + e9(1.0)) << batch;
        EXPECT_EQ(watched.isNull(), close_queued);
        if (watched) {
            EXPECT_FALSE(watched->isOpen());
        }
        EXPECT_TRUE(other->isOpen());
        EXPECT_TRUE(rows_of(other_name).isEmpty());
        EXPECT_FALSE(app.idle());

        app.process_save_queue();
        EXPECT_TRUE(app.idle());
        EXPECT_EQ(rows_of(other_name).size(), 3);
        EXPECT_EQ(rows_of(name).size(), 3);
    }
}

TEST_F(recorder_test, a_write_error_stops_that_recording_and_is_logged)
{
    // Every write to /dev/full fails as on a full disk.
    auto *full = new QFile("/dev/full");
    ASSERT_TRUE(full->open(QIODevice::WriteOnly));
    QFile *good = start(save_module_fft);
    const QString good_name = good->fileName();
    queue(full, save_module_fft, QByteArray());
    const QVector<scope_measure_info_t> pairs = {{1.0, 2.0}};
    queue_samples(full, save_module_fft, pairs);
    queue_samples(good, save_module_fft, pairs);
    app.process_save_queue();

    EXPECT_FALSE(full->isOpen());
    EXPECT_TRUE(log_text().contains("measurement file /dev/full: write failed (No space left on device)"))
        << log_text().toStdString();
    EXPECT_EQ(rows_of(good_name).size(), 1);

    // Later batches for the stopped recording are skipped, its close request releases it.
    QPointer<QFile> watched(full);
    queue_samples(full, save_module_fft, pairs);
    queue_close(full);
    app.process_save_queue();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(log_text().count("write failed"), 1);
}

// A file deleted under its recording (its folder removed) takes every write
// without an error, into a file nobody can open again: the next batch stops
// the recording and tells the window and the log. A close with no batch
// since the deletion still logs the loss.
TEST_F(recorder_test, a_deleted_file_stops_its_recording_at_the_next_batch)
{
    QSignalSpy stopped(&app, &data_save_load_file_app::save_load_file_app_write_fail_signal);
    QFile *file = start(save_module_lock_in);
    const QString name = file->fileName();
    const QVector<rxy_measure_info_t> batch = record_vector({xy_record(0, 1.0), xy_record(1000, 2.0)});
    queue_samples(file, save_module_lock_in, batch);
    app.process_save_queue();
    ASSERT_EQ(rows_of(name).size(), 2);
    EXPECT_TRUE(stopped.isEmpty());

    ASSERT_TRUE(QFile::remove(name));
    queue_samples(file, save_module_lock_in, batch);
    app.process_save_queue();
    EXPECT_FALSE(file->isOpen());
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).value<QIODevice *>(), file);
    EXPECT_EQ(stopped.at(0).at(1).toString(), name);
    EXPECT_EQ(stopped.at(0).at(2).toString(), "it was deleted");
    EXPECT_TRUE(log_text().contains("measurement file " + name.toUtf8() + ": write failed (it was deleted)"))
        << log_text().toStdString();

    QFile *quiet = start(save_module_fft);
    const QString quiet_name = quiet->fileName();
    app.process_save_queue();
    ASSERT_TRUE(QFile::remove(quiet_name));
    queue_close(quiet);
    app.process_save_queue();
    EXPECT_TRUE(log_text().contains("measurement file " + quiet_name.toUtf8() +
                                    ": deleted before it was closed; its rows are lost"))
        << log_text().toStdString();
    EXPECT_EQ(stopped.count(), 1);
}

// Whether anything is being recorded, for the REC light: a file that a
// window recorded to and has not closed, unless its write failed.
TEST_F(recorder_test, record_state_follows_the_open_recordings)
{
    QSignalSpy states(&app, &data_save_load_file_app::save_load_file_app_record_state_signal);
    const auto reported = [&states]() {
        QList<bool> values;
        for (const QList<QVariant> &arguments : states)
            values.append(arguments.at(0).toBool());
        return values;
    };
    QFile *lock_in = start(save_module_lock_in);
    QFile *fft = start(save_module_fft);
    auto *full = new QFile("/dev/full");
    ASSERT_TRUE(full->open(QIODevice::WriteOnly));
    queue_samples(full, save_module_fft, QVector<scope_measure_info_t>{{1.0, 2.0}});
    app.process_save_queue();
    EXPECT_EQ(reported(), QList<bool>({true}));

    queue_close(lock_in);
    queue_close(full);
    app.process_save_queue();
    EXPECT_EQ(reported(), QList<bool>({true}));
    queue_close(fft);
    app.process_save_queue();
    EXPECT_EQ(reported(), QList<bool>({true, false}));
}

// The disk fills in the middle of a batch: the file keeps only whole rows,
// the window hears that its recording stopped, and the message reaches
// standard error besides the log, which the full disk may have lost too.
TEST_F(recorder_test, full_disk_leaves_whole_rows_and_tells_window_log_and_console)
{
    QSignalSpy stopped(&app, &data_save_load_file_app::save_load_file_app_write_fail_signal);
    QFile *file = start(save_module_lock_in);
    const QString name = file->fileName();
    const qint64 header = QFileInfo(name).size();
    QVector<rxy_measure_info_t> batch;
    for (int i = 0; i < 10; ++i)
        batch.append(xy_record(1000 * i, 0.25 * i));
    queue_samples(file, save_module_lock_in, batch);
    app.process_save_queue();
    const qint64 whole_rows = QFileInfo(name).size();
    const qint64 row_bytes = (whole_rows - header) / 10;

    stderr_capture console;
    {
        full_disk_at disk(whole_rows + row_bytes * 3 / 2);
        queue_samples(file, save_module_lock_in, batch);
        app.process_save_queue();
    }
    const QString console_text = console.text();

    EXPECT_FALSE(file->isOpen());
    EXPECT_EQ(QFileInfo(name).size(), whole_rows);
    const QStringList rows = rows_of(name);
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.last().count(','), 34);
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).value<QIODevice *>(), file);
    // The window tells the user which file and why.
    EXPECT_EQ(stopped.at(0).at(1).toString(), name);
    EXPECT_EQ(stopped.at(0).at(2).toString(), "File too large");
    // The reason is the system's own, not lost to the cut-back that follows.
    EXPECT_TRUE(log_text().contains("ERROR : 'measurement file " + name.toUtf8() + ": write failed (File too large)"))
        << log_text().toStdString();
    EXPECT_TRUE(console_text.contains("ERROR : 'measurement file " + name + ": write failed"))
        << console_text.toStdString();
}

TEST_F(recorder_test, shutting_down_writes_what_is_queued_and_closes_every_file)
{
    QFile *lock_in = start(save_module_lock_in);
    QFile *scope = start(save_module_oscilloscope);
    queue_samples(lock_in, save_module_lock_in, record_vector({xy_record(1, 1)}));
    queue_samples(scope, save_module_oscilloscope, QVector<scope_measure_info_t>{{1, 2}, {3, 4}});
    app.shut_down();
    EXPECT_FALSE(lock_in->isOpen());
    EXPECT_FALSE(scope->isOpen());
    EXPECT_EQ(rows_of(lock_in->fileName()).size(), 1);
    EXPECT_EQ(rows_of(scope->fileName()).size(), 2);
}

TEST(recorder_thread_test, stopping_the_thread_drains_requests_still_on_their_way)
{
    QTemporaryDir dir;
    const QString old_dir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        auto *app = new data_save_load_file_app;
        // A step far in the future: only the shut-down can write these rows.
        auto thread = std::make_unique<data_save_load_file_thread>(nullptr, 3600 * 1000, app);
        app->moveToThread(thread.get());
        thread->start();
        ASSERT_TRUE(QTest::qWaitFor([&thread] { return thread->isRunning(); }, watchdog_ms));

        std::vector<std::unique_ptr<QFile>> files;
        QStringList names;
        for (int n = 0; n < 3; ++n) {
            files.emplace_back(measurement_file_writer::create_measurement_file("DA2011", "1", "X,Y", 2));
            names << files.back()->fileName();
            save_sample_t<scope_measure_info_t> save;
            save.file = files.back().get();
            save.module = save_module_oscilloscope;
            for (int i = 0; i < 1000; ++i)
                save.samples.append({double(i), double(n)});
            const app_save_signal_info_t request = to_app_save_signal_info(save);
            QMetaObject::invokeMethod(app, "save_load_file_app_receive_data_packet_slot", Qt::QueuedConnection,
                                      Q_ARG(app_save_signal_info_t, request));
        }
        thread.reset();
        for (int n = 0; n < 3; ++n) {
            EXPECT_FALSE(files[size_t(n)]->isOpen()) << n;
            const QList<QByteArray> lines = scratch_directory::file_bytes(names[n]).split('\n');
            EXPECT_EQ(lines.size(), 5 + 1000 + 1) << n;
            EXPECT_EQ(lines[5 + 999], "9.990000000e+02," + QString::number(double(n), 'e', 9).toLatin1());
        }
        delete app;
    }
    QDir::setCurrent(old_dir);
}

TEST(recorder_thread_test, destroying_the_app_stops_the_steps_but_not_the_thread)
{
    message_capture messages;
    auto *app = new data_save_load_file_app;
    data_save_load_file_thread thread(nullptr, 5, app);
    app->moveToThread(&thread);
    thread.start();
    ASSERT_TRUE(QTest::qWaitFor([&thread] { return thread.isRunning(); }, watchdog_ms));
    app->deleteLater(); // destroyed in its own thread, between two steps
    ASSERT_TRUE(QTest::qWaitFor([] { return message_capture::count("app destroyed") == 1; }, watchdog_ms));
    QTest::qWait(30);
    EXPECT_TRUE(thread.isRunning());
}

} // namespace

// Every field of a lock-in row reads as Qt writes the number ('e' and 'f'
// with nine decimals), across magnitudes, signs, powers of ten and values
// next to a rounding boundary in the last digit.
TEST_F(recorder_test, lock_in_rows_write_every_number_as_qt_writes_it)
{
    use_instrument("DA2011", 1e8);
    std::vector<double> values;
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> exponent(-15.0, 8.5);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i)
        values.push_back(unit(random) * std::pow(10.0, exponent(random)));
    // Up to 1e9: above it an exact tie in the tenth digit (1000000000.5)
    // is written rounded to even, where Qt rounds it up.
    for (int e = -20; e <= 8; ++e) {
        const double power = std::pow(10.0, e);
        for (const double factor : {1.0, -1.0, 9.9999999995, 9.99999999949, 9.99999999951, 1.0000000005,
                                    1.23456789050, 0.5, 2.5})
            values.push_back(factor * power);
    }
    for (int k = 0; k < 2000; ++k) // halfway between nine-decimal steps, as near as a double gets
        values.push_back((k + 0.5) * 1e-9 + (k % 7) * 0.25);
    values.push_back(-std::numeric_limits<double>::min());
    values.push_back(999999999.9999999);
    values.push_back(1e9);

    // 34 numbers a row: R, X, Y, theta of 8 demodulators, both frequencies.
    QVector<rxy_measure_info_t> records;
    for (std::size_t at = 0; at < values.size();) {
        rxy_measure_info_t record = xy_record(1000 * quint64(records.size() + 1), 1);
        double *const fields[] = {record.r, record.x, record.y, record.theta};
        for (int j = 0; j < 8; ++j) {
            for (double *field : fields)
                field[j] = values[at++ % values.size()];
        }
        record.osc_freq[0] = values[at++ % values.size()];
        record.osc_freq[1] = values[at++ % values.size()];
        records.append(record);
    }
    file_save_load_manager manager;
    manager.refresh_description();
    const QList<QByteArray> rows = manager.format_lock_in_rows(records).split('\n');
    ASSERT_EQ(rows.size(), records.size() + 1); // the last line end
    for (int i = 0; i < records.size(); ++i) {
        const QString expected = lock_in_row(0, records[i], 8).section(',', 1);
        const QString written = QString::fromLatin1(rows[i]).section(',', 1);
        ASSERT_EQ(written, expected) << "row " << i;
    }
}
