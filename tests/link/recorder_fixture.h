/*
 * Requests enter the recorder through queue() and its wrappers, and a later process_save_queue()
 * call makes the recorder work through them. The instrument description is shared by the whole
 * process and use_instrument() overwrites it, so a copy taken at construction is put back in
 * TearDown(). For comparisons, xy_record() builds a repeatable record, lock_in_row() gives the CSV
 * text expected for it and rows_of() returns the rows found on disk.
 */
#pragma once

// A recorder in a scratch working directory with a chosen instrument model
// and DDS clock, plus builders of the records the windows send.

#include "link/app_save_signal_info_t.h"
#include "link/data_save_load_file_app.h"
#include "link/measurement_file_writer.h"
#include "model/instrument_description.h"
#include "model/instrument_model_table.h"

#include "scratch_directory.h"

#include <QFile>
#include <QPointer>
#include <QStringList>

#include <cstring>
#include <initializer_list>

class recorder_fixture : public scratch_directory {
protected:
    void SetUp() override
    {
        scratch_directory::SetUp();
        use_instrument("DA2011", 1e6);
    }
    void TearDown() override
    {
        // Files still recording are stopped as their windows would stop them.
        for (const QPointer<QFile> &file : qAsConst(started)) {
            // The QPointer turns null once its QFile is destroyed, so files that are already gone
            // get no second close request.
            if (file)
                queue_close(file);
        }
        // Handle the close requests while the test's description and working directory are still
        // in place; both are undone next.
        app.process_save_queue();
        instrument_description_instance() = saved;
        scratch_directory::TearDown();
    }

    // The description lists the model's demodulators unless told how many.
    void use_instrument(const QString &model, double dds_hz, int demodulators = -1)
    {
        instrument_description &d = instrument_description_instance();
        d.model = model;
        d.dds_clock = dds_hz;
        d.lock_in.demodulators.clear();
        // A negative count takes the number from the model table, while 0 leaves the description
        // with no demodulators at all.
        const int listed = demodulators < 0 ? instrument_model_of(model).demodulator_count : demodulators;
        for (int n = 0; n < listed; ++n)
            d.lock_in.demodulators.insert(instrument_channel_key(n), demodulator_description{});
        app.interface_build_slot(QString());
    }

    // Creates the file as a window does and announces it to the recorder.
    QFile *start(int module)
    {
        QFile *file = measurement_file_writer::create_measurement_file("DA2011", "1", "columns", unsigned(module));
        EXPECT_TRUE(file->isOpen());
        started.append(file);
        queue(file, module, QByteArray());
        return file;
    }
    void queue(QIODevice *file, int module, const QByteArray &data, int action = save_action_write)
    {
        app_save_signal_info_t request;
        request.file = file;
        request.module = uint8_t(module);
        request.action = uint8_t(action);
        request.data = data;
        app.save_load_file_app_receive_data_packet_slot(request);
    }
    template <typename element_type>
    void queue_samples(QIODevice *file, int module, const QVector<element_type> &samples)
    {
        save_sample_t<element_type> save;
        save.save_enable = 1;
        save.file = file;
        save.module = module;
        save.samples = samples;
        app.save_load_file_app_receive_data_packet_slot(to_app_save_signal_info(save));
    }
    // The module is lock-in whichever module the file was recorded under; record() closes plotter,
    // scope and sweep files this way too.
    void queue_close(QIODevice *file) { queue(file, save_module_lock_in, QByteArray(), save_action_close); }

    // The data rows of a file: every line after the five header lines.
    static QStringList rows_of(const QString &name)
    {
        const QByteArray text = file_bytes(name);
        EXPECT_TRUE(text.endsWith('\n')) << name.toStdString();
        QStringList lines = QString::fromLatin1(text).split('\n');
        // The final newline makes split() yield an empty last piece. Five header lines and two
        // rows give eight pieces, seven after this removal, and mid(5) returns the two rows.
        lines.removeLast();
        return lines.mid(5);
    }

    static rxy_measure_info_t xy_record(uint64_t tick, double seed)
    {
        rxy_measure_info_t record;
        // Fields not set below stay zero, so equal arguments give equal records.
        std::memset(&record, 0, sizeof record);
        for (int j = 0; j < 8; ++j) {
            record.r[j] = seed * (j + 1) * 1.5;
            record.x[j] = -seed * (j + 1);
            record.y[j] = seed / (j + 1);
            record.theta[j] = -179.5 + 20.25 * j + seed;
            // The noise values are constants that lock_in_row() leaves out, so a noise column in a
            // row would break the comparison.
            record.x_noise[j] = 7.0;
            record.y_noise[j] = 8.0;
        }
        record.osc_freq[0] = 1000.5 + seed;
        record.osc_freq[1] = 2e6 / 3;
        record.timestamp = tick;
        return record;
    }

    static QString e9(double v) { return QString::number(v, 'e', 9); }
    static QString f9(double v) { return QString::number(v, 'f', 9); }

    static QString lock_in_row(double seconds, const rxy_measure_info_t &record, int demodulators)
    {
        // A row has 3 + 4 * demodulators fields, 35 for eight. xy_record() fills eight entries per
        // array, so the count must not exceed eight.
        QStringList fields{e9(seconds)};
        for (int j = 0; j < demodulators; ++j)
            fields << e9(record.r[j]) << e9(record.x[j]) << e9(record.y[j]) << f9(record.theta[j]);
        fields << f9(record.osc_freq[0]) << f9(record.osc_freq[1]);
        return fields.join(',');
    }

    data_save_load_file_app app;
    QVector<QPointer<QFile>> started;
    // Initialised at construction, before SetUp() changes the shared description.
    instrument_description saved = instrument_description_instance();
};
