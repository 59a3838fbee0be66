#include "link/analysis_packet_app.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <exception>

analysis_packet_app::analysis_packet_app(QObject *parent, int receive_limit_bytes, int parse_bytes_per_pass)
    : QObject(parent)
    , receive_queue(receive_limit_bytes > 0 ? receive_limit_bytes : default_receive_limit_bytes)
    , parse_bytes_per_pass(parse_bytes_per_pass > 0 ? parse_bytes_per_pass : default_parse_bytes_per_pass)
{
    // Reserved, so that emptying the buffer keeps its memory for the next pass.
    parse_buffer.reserve(this->parse_bytes_per_pass);
}

void analysis_packet_app::analysis_packet_app_receive_data_packet_slot(QByteArray set_value)
{
    {
        QMutexLocker lock(&mutex);
        if (receive_queue.append(set_value) > 0)
            receive_overflowed = true;
    }
    emit work_queued();
}

void analysis_packet_app::interface_build_slot(QString json_string_data)
{
    Q_UNUSED(json_string_data)
    QMutexLocker lock(&mutex);
    manager.configure();
}

void analysis_packet_app::step()
{
    QMutexLocker lock(&mutex);
    if (phase == 1) {
        if (gui_thread_behind())
            return;
        emit_batches();
        phase = 0;
    } else if (!receive_queue.isEmpty() || !parse_buffer.isEmpty()) {
        clear_outputs();
        parse();
        phase = 1;
    }
}

// An unfinished record left in the parse buffer keeps the steps going until
// it completes or is given up, even with no new bytes; bytes that cannot
// start a record go the same way, so the steps always come to rest.
bool analysis_packet_app::idle() const
{
    QMutexLocker lock(&mutex);
    return phase == 0 && receive_queue.isEmpty() && parse_buffer.isEmpty();
}

void analysis_packet_app::clear_outputs()
{
    adc_samples.clear();
    sweep_points.clear();
    config_packets.clear();
}

void analysis_packet_app::parse()
{
    try {
        receive_queue.take_into(parse_buffer, parse_bytes_per_pass);
        const bool discarded = manager.parse_packets(parse_buffer) != 0 || receive_overflowed;
        receive_overflowed = false;
        const bool started = discarded && stream_loss.note_drop(1);
        const bool ended = stream_loss.note_read();
        if (!started && !ended)
            return;
        app_config_signal_info_t info;
        info.type = sender_packet_analysis;
        info.events.append({app_event_data_lose, started ? QStringLiteral("1") : QStringLiteral("0")});
        emit data_lose_signal(info);
    } catch (const std::exception &e) {
        qDebug() << "analysis packet exception: " << e.what();
    }
}

void analysis_packet_app::emit_batches()
{
    emit_xy_batch();
    if (manager.decode_adc_packets(adc_samples)) {
        manager.scale_adc_samples(adc_samples);
        emit adc_packet_anaylysis_finish_send(
            batch_pool.make(app_measure_signal_info_t::type_raw_sample, adc_samples.data(), adc_samples.size(),
                            sizeof(scope_measure_info_t)));
    }
    if (manager.decode_sweep_packets(sweep_points)) {
        emit sweep_packet_anaylysis_finish_send(
            batch_pool.make(app_measure_signal_info_t::type_sweep_point, sweep_points.data(), sweep_points.size(),
                            sizeof(sweep_measure_info_t)));
    }
    if (manager.collect_config_packets(config_packets))
        emit config_packet_anaylysis_finish_send(config_packets);
    follow_hand_off();
}

bool analysis_packet_app::gui_thread_behind() const
{
    return in_flight->load() >= max_cycles_in_flight;
}

// A receipt posted to the application object after the batches lands in the
// GUI thread's event queue behind them, so it runs once that thread has
// handed this cycle's batches to the windows. Emitted in the GUI thread
// itself, the batches were delivered already and nothing is counted.
void analysis_packet_app::follow_hand_off()
{
    QCoreApplication *gui = QCoreApplication::instance();
    if (!gui || QThread::currentThread() == gui->thread())
        return;
    in_flight->fetch_add(1);
    QMetaObject::invokeMethod(
        gui, [count = in_flight] { count->fetch_sub(1); }, Qt::QueuedConnection);
}

// The records are decoded, filtered and completed inside the batch block
// itself: no copy of tens of megabytes per batch.
void analysis_packet_app::emit_xy_batch()
{
    const size_t pending = manager.xy_frames_pending();
    if (pending == 0)
        return;
    constexpr size_t record_bytes = sizeof(rxy_measure_info_t);
    app_measure_batch_ptr batch = batch_pool.acquire(app_measure_signal_info_t::type_demodulator, pending,
                                                     record_bytes);
    auto *records = batch ? reinterpret_cast<rxy_measure_info_t *>(batch->data()) : nullptr;
    size_t count = manager.decode_xy_packets(records);
    count = manager.filter_time_stamps(records, count);
    manager.apply_reference_frequency(records, count);
    if (count == 0)
        batch.reset();
    else
        measure_batch_pool::set_record_count(*batch, count, record_bytes);
    emit xy_packet_anaylysis_finish_send(batch);
}

void analysis_packet_app::reset()
{
    QMutexLocker lock(&mutex);
    phase = 0;
    receive_queue.clear();
    parse_buffer.resize(0);
    manager.restart_stream();
}
