/*
 * Recordings of each kind are written through the recorder and then checked by an external Python
 * script, so the file format is judged by a reader independent of the C++ code. Each test builds
 * synthetic batches, passes them to record() for a finished file's name, and gives
 * read_with_python() the module line, header width, row width and row count to expect. The
 * instrument must be chosen before record() runs, because the header takes its model from the
 * shared description.
 */
#include "link/file_save_load_manager.h"

#include "recorder_fixture.h"

#include <QProcess>

#include <cmath>
#include <tuple>
#include <utility>

namespace {

// A recording as a window makes it: header from the window's texts, then
// batches of synthetic samples, then the close request.
class recording_csv_test : public recorder_fixture {
protected:
    template <typename element_type>
    QString record(unsigned module, const QString &channel, const QString &columns,
                   const QVector<QVector<element_type>> &batches)
    {
        QFile *file = measurement_file_writer::create_measurement_file(current_model(), channel, columns, module);
        EXPECT_TRUE(file->isOpen());
        // Copy the name while the file is still in hand; after the close request the pointer is
        // not used again. This file is not in the started list, so TearDown() would not close it.
        const QString name = file->fileName();
        queue(file, int(module), QByteArray());
        for (const QVector<element_type> &batch : batches) {
            queue_samples(file, int(module), batch);
            // Working off the queue after each batch makes the recorder append in several passes
            // instead of one.
            app.process_save_queue();
        }
        queue_close(file);
        app.process_save_queue();
        return name;
    }

    static QString current_model() { return instrument_description_instance().model; }

    static QVector<QVector<rxy_measure_info_t>> lock_in_batches(int batches, int per_batch)
    {
        QVector<QVector<rxy_measure_info_t>> all(batches);
        // With steps of 1000 ticks, records 0 to 249 lie below 2^40 and record 250 lands exactly
        // on it, which the mask turns into 0. In batches of 500 the wrap falls in the middle of
        // the first batch.
        uint64_t tick = (uint64_t(1) << 40) - 250000; // the counter wraps during the recording
        for (int b = 0; b < batches; ++b) {
            for (int i = 0; i < per_batch; ++i) {
                all[b].append(xy_record(tick & ((uint64_t(1) << 40) - 1), 0.001 * (b * per_batch + i)));
                tick += 1000;
            }
        }
        return all;
    }

    // Exit status and output of the reader script.
    static std::pair<int, QString> read_with_python(const QString &name, const QString &module_line,
                                                    int header_fields, int row_fields, int rows)
    {
        const QString script = QStringLiteral(LOCKIN_LINK_TEST_DIR "/read_recording.py");
        QProcess python;
        python.start("python3", {script, name, module_line, QString::number(header_fields),
                                 QString::number(row_fields), QString::number(rows)});
        // The child inherits the scratch working directory, so a relative recording name still
        // resolves. A script that cannot start or runs past 60 seconds yields status -1, which
        // fails the callers' check for 0.
        if (!python.waitForFinished(60000))
            return {-1, python.errorString()};
        return {python.exitCode(), QString::fromLocal8Bit(python.readAll())};
    }
};

TEST_F(recording_csv_test, lock_in_recording_reads_back_with_header_and_row_widths_alike)
{
    for (const char *model : {"DA2011", "VA2041"}) {
        use_instrument(model, 1e8);
        // This count shapes the header, whereas use_instrument() filled the description from
        // instrument_model_of(), so the two sources have to agree.
        const int demodulators = file_save_load_manager::demodulator_count(model);
        const QString name = record(save_module_lock_in, QStringLiteral("1~%1").arg(demodulators),
                                    measurement_file_writer::lock_in_column_line(demodulators),
                                    lock_in_batches(10, 500));
        // One time field, four per demodulator and two oscillator frequencies: eight demodulators
        // give 35. Ten batches of 500 records give the 5000 rows.
        const int fields = 3 + 4 * demodulators;
        const auto [status, output] = read_with_python(name, "Module: Lock In", fields, fields, 5000);
        EXPECT_EQ(status, 0) << model << ": " << output.toStdString();
        QFile::remove(name);
    }
}

TEST_F(recording_csv_test, plotter_scope_and_sweep_recordings_read_back)
{
    QVector<QVector<plotter_series_points>> plotter(4, QVector<plotter_series_points>(3));
    for (int b = 0; b < 4; ++b)
        for (int g = 0; g < 3; ++g)
            for (int i = 0; i < 1000 - 100 * g; ++i) // graphs of unequal length
                plotter[b][g].append({qint64(1000 * (b * 1000 + i)), 0.5 * i - g});
    const QString plotter_name = record(save_module_plotter, "1,2,3,", "Timestamp,R1,Timestamp,X1,Timestamp,Y2,", plotter);
    // The header's trailing comma adds an empty seventh field, while rows hold three pairs. The
    // graphs have 1000, 900 and 800 points per batch, and the longest sets the row count: 4 *
    // 1000.
    auto [status, output] = read_with_python(plotter_name, "Module: Plotter", 7, 6, 4000);
    EXPECT_EQ(status, 0) << output.toStdString();

    QVector<QVector<scope_measure_info_t>> pairs(3);
    // X restarts at 0 in every batch, so it repeats across the 3000 rows.
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < 1000; ++i)
            pairs[b].append({1e-6 * i, std::sin(0.01 * i)});
    const QString scope_name = record(save_module_oscilloscope, "1", "X,Y", pairs);
    std::tie(status, output) = read_with_python(scope_name, "Module: Oscilloscope", 2, 2, 3000);
    EXPECT_EQ(status, 0) << output.toStdString();

    // Sweep rows carry one group per demodulator the description lists.
    use_instrument("DA2011", 1e8);
    QVector<QVector<sweep_measure_info_t>> sweep(2);
    for (int b = 0; b < 2; ++b) {
        for (int i = 0; i < 1500; ++i) {
            sweep_measure_info_t point{};
            point.r[0] = i;
            point.osc_freq[0] = 10.0 * i;
            // Ticks run on across batches: the second starts at 1500 * 977 = 1465500, which is
            // 0.014655 s at the 1e8 Hz clock.
            point.timestamp = uint64_t(b * 1500 + i) * 977;
            sweep[b].append(point);
        }
    }
    // The literal 8 has to match the number of demodulators the description lists for this model,
    // or header and rows would differ in width.
    const QString sweep_name = record(save_module_sweep, "1", measurement_file_writer::sweep_column_line(8), sweep);
    std::tie(status, output) = read_with_python(sweep_name, "Module: Sweep", 39, 39, 3000);
    EXPECT_EQ(status, 0) << output.toStdString();
}

} // namespace
