#include "link/analysis_packet_app.h"

#include <QDebug>
#include <QMutexLocker>

#include <exception>

analysis_packet_app::analysis_packet_app(QObject *parent, int receive_limit_bytes)
    : QObject(parent)
    , receive_limit_bytes(receive_limit_bytes > 0 ? receive_limit_bytes : default_receive_limit_bytes)
{
}

void analysis_packet_app::analysis_packet_app_receive_data_packet_slot(QByteArray set_value)
{
    QMutexLocker lock(&mutex);
    if (set_value.size() >= receive_limit_bytes) {
        receive_buffer = set_value.right(receive_limit_bytes);
        receive_overflowed = true;
        return;
    }
    const int excess = receive_buffer.size() + set_value.size() - receive_limit_bytes;
    if (excess > 0) {
        receive_buffer.remove(0, excess);
        receive_overflowed = true;
    }
    receive_buffer.append(set_value);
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
        emit_batches();
        phase = 0;
    } else if (!receive_buffer.isEmpty()) {
        clear_outputs();
        parse();
        phase = 1;
    }
}

void analysis_packet_app::clear_outputs()
{
    xy_records.clear();
    adc_samples.clear();
    sweep_points.clear();
    config_packets.clear();
}

void analysis_packet_app::parse()
{
    try {
        int result = manager.parse_packets(receive_buffer);
        if (receive_overflowed) {
            result = 1;
            receive_overflowed = false;
        }
        if (result == last_parse_result)
            return;
        last_parse_result = result;
        app_config_signal_info_t info;
        info.type = sender_packet_analysis;
        info.events.append({app_event_data_lose, QString::number(result)});
        emit data_lose_signal(info);
    } catch (const std::exception &e) {
        qDebug() << "analysis packet exception: " << e.what();
    }
}

void analysis_packet_app::emit_batches()
{
    if (manager.decode_xy_packets(xy_records)) {
        manager.filter_time_stamps(xy_records);
        manager.apply_reference_frequency(xy_records);
        emit xy_packet_anaylysis_finish_send(
            make_measure_batch(app_measure_signal_info_t::type_demodulator, xy_records.data(),
                               xy_records.size(), sizeof(rxy_measure_info_t)));
    }
    if (manager.decode_adc_packets(adc_samples)) {
        manager.scale_adc_samples(adc_samples);
        emit adc_packet_anaylysis_finish_send(
            make_measure_batch(app_measure_signal_info_t::type_raw_sample, adc_samples.data(),
                               adc_samples.size(), sizeof(scope_measure_info_t)));
    }
    if (manager.decode_sweep_packets(sweep_points)) {
        emit sweep_packet_anaylysis_finish_send(
            make_measure_batch(app_measure_signal_info_t::type_sweep_point, sweep_points.data(),
                               sweep_points.size(), sizeof(sweep_measure_info_t)));
    }
    if (manager.collect_config_packets(config_packets))
        emit config_packet_anaylysis_finish_send(config_packets);
}

void analysis_packet_app::reset()
{
    QMutexLocker lock(&mutex);
    phase = 0;
    receive_buffer.clear();
}
