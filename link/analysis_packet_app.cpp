#include "link/analysis_packet_app.h"

#include "link/communication_app.h"
#include "model/app_log.h"
#include "model/heap_give_back.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <exception>
#include <utility>


analysis_packet_app::analysis_packet_app(QObject *parent, int receive_limit_bytes, int parse_bytes_per_pass)
    : QObject(parent)
    , receive_queue(receive_limit_bytes > 0 ? receive_limit_bytes : default_receive_limit_bytes)
    , parse_bytes_per_pass(parse_bytes_per_pass > 0 ? parse_bytes_per_pass : default_parse_bytes_per_pass)
{
    // Reserved, so that emptying the buffer keeps its memory for the next pass.
    parse_buffer.reserve(this->parse_bytes_per_pass);
    manager.follow_ledger(&lines);
}

void analysis_packet_app::attach_link(const communication_app *link)
{
    connect(link, &communication_app::communication_app_sample_data_signal, this,
            &analysis_packet_app::analysis_packet_app_receive_data_packet_slot, Qt::DirectConnection);
    connect(link, &communication_app::communication_app_instrument_info_signal, this,
            &analysis_packet_app::interface_build_slot);
    connect(
        link, &communication_app::communication_app_commands_written_signal, this,
        [this](const QStringList &texts) { texts_written(texts); }, Qt::DirectConnection);
    connect(
        link, &communication_app::communication_app_connect_result_signal, this,
        [this](uchar result) {
            if (result == communication_app::connect_started)
                mark_connection_start();
        },
        Qt::DirectConnection);
}

void analysis_packet_app::texts_written(const QStringList &texts)
{
    const command_ledger::line_effects effects = command_ledger::effects_of(texts);
    if (effects.asks_answer)
        answer_awaited = true;
    if (effects.records_on)
        records_switched_off = !*effects.records_on;
}

void analysis_packet_app::mark_connection_start()
{
    QMutexLocker lock(&receive_lock);
    connection_positions.push_back({receive_queue.end_position(), lines.connection_written()});
}

void analysis_packet_app::analysis_packet_app_receive_data_packet_slot(QByteArray set_value)
{
    bool wake;
    {
        QMutexLocker lock(&receive_lock);
        wake = receive_queue.isEmpty();
        if (receive_queue.append(set_value) > 0)
            receive_overflowed = true;
        wake = wake && !receive_queue.isEmpty();
    }
    if (answer_awaited)
        emit answer_may_have_come();
    else if (wake)
        emit work_queued();
}

void analysis_packet_app::interface_build_slot(QString json_string_data)
{
    Q_UNUSED(json_string_data)
    QMutexLocker lock(&mutex);
    // The drops of the instrument connected before are told in full,
    // those still waiting to be judged too.
    manager.stream_stopped();
    note_instrument_drops(false);
    manager.configure();
    if (instrument_loss.end())
        emit instrument_drops_signal(instrument_loss.summary());
}

void analysis_packet_app::step()
{
    QMutexLocker lock(&mutex);
    if (phase == 1) {
        if (gui_thread_behind())
            return;
        emit_batches();
        phase = 0;
        if (!answer_awaited)
            return;
    }
    if (parse_buffer.isEmpty() && waiting_bytes() == 0) {
        // The console switched the stream off, maybe at a disconnect, and
        // its status line may never come: what waits is told now.
        if (records_switched_off) {
            manager.stream_stopped();
            note_instrument_drops(false);
        }
        if (instrument_loss.end_while_nothing_comes(records_switched_off))
            emit instrument_drops_signal(instrument_loss.summary());
        return;
    }
    clear_outputs();
    parse();
    phase = 1;
    if (manager.sweep_answer_waiting() && !gui_thread_behind()) {
        answer_awaited = false;
        emit_batches();
        phase = 0;
    }
}

// An unfinished record left in the parse buffer keeps the steps going until
// it completes or is given up, even with no new bytes; bytes that cannot
// start a record go the same way, so the steps always come to rest. So does
// an episode of the instrument's drops, which ends while nothing comes.
bool analysis_packet_app::idle() const
{
    QMutexLocker lock(&mutex);
    return phase == 0 && parse_buffer.isEmpty() && waiting_bytes() == 0 && !instrument_loss.active();
}

qsizetype analysis_packet_app::waiting_bytes() const
{
    QMutexLocker lock(&receive_lock);
    return receive_queue.size();
}

void analysis_packet_app::clear_outputs()
{
    adc_samples.clear();
    sweep_points.clear();
    sweep_lines_taken.clear();
    sweep_lines_sure.clear();
    config_packets.clear();
}

void analysis_packet_app::parse()
{
    try {
        bool discarded = false;
        qsizetype budget = parse_bytes_per_pass;
        bool more = true;
        while (more) {
            bool overflowed = false;
            budget -= take_waiting(budget, overflowed, more);
            discarded = (manager.parse_packets(parse_buffer) != 0 || overflowed) || discarded;
            more = more && budget > 0;
        }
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

// A pass stops at each loss and each connection's start, so that the
// records before it are cut before the engine hears of it.
qsizetype analysis_packet_app::take_waiting(qsizetype budget, bool &overflowed, bool &more)
{
    std::optional<std::vector<bool>> lost;
    std::optional<quint64> connection;
    qsizetype taken;
    {
        QMutexLocker lock(&receive_lock);
        lost = take_losses();
        connection = take_connection_starts(budget);
        taken = receive_queue.take_into(parse_buffer, budget);
        overflowed = std::exchange(receive_overflowed, false);
        more = taken > 0 && !receive_queue.isEmpty();
    }
    if (lost)
        manager.bytes_lost(*lost);
    if (connection) {
        lines.parse_connection(*connection);
        manager.restart_connection();
    }
    return taken;
}

// A status line cut short where the parse stopped lost its end with the
// bytes after it: it counts with them. (The parse buffer holds it at its
// front then, before the bytes after the loss are added.)
std::optional<std::vector<bool>> analysis_packet_app::take_losses()
{
    std::optional<std::vector<bool>> lost;
    while (std::optional<std::vector<bool>> at = receive_queue.take_loss()) {
        if (!lost) {
            lost.emplace();
            if (const std::optional<bool> cut = chunk_response_parser::status_line_start(parse_buffer)) {
                lost->push_back(*cut);
                parse_buffer.resize(0);
            }
        }
        lost->insert(lost->end(), at->begin(), at->end());
    }
    return lost;
}

std::optional<quint64> analysis_packet_app::take_connection_starts(qsizetype &budget)
{
    std::optional<quint64> started;
    while (!connection_positions.empty() && connection_positions.front().position <= receive_queue.position()) {
        started = connection_positions.front().connection;
        connection_positions.pop_front();
    }
    if (!connection_positions.empty())
        budget = std::min(budget, connection_positions.front().position - receive_queue.position());
    return started;
}

void analysis_packet_app::emit_batches()
{
    emit_xy_batches();
    emit_adc_batches();
    manager.clear_marks();
    if (manager.decode_sweep_packets(sweep_points, &sweep_lines_taken, &sweep_lines_sure)) {
        emit sweep_answer_lines_taken_send(sweep_lines_taken, sweep_lines_sure);
        emit_in_batches(&analysis_packet_app::sweep_packet_anaylysis_finish_send,
                        app_measure_signal_info_t::type_sweep_point, sweep_points.data(), sweep_points.size(),
                        sizeof(sweep_measure_info_t));
    }
    if (manager.collect_config_packets(config_packets))
        emit config_packet_anaylysis_finish_send(config_packets);
    heap_give_back::shrink_after_backlog(adc_samples, adc_samples.size());
    heap_give_back::shrink_after_backlog(sweep_points, sweep_points.size());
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

void analysis_packet_app::emit_in_batches(batch_signal signal, int32_t type, const void *records, size_t count,
                                          size_t record_bytes, quint64 blocks_before)
{
    if (count == 0) {
        emit (this->*signal)(app_measure_batch_ptr());
        return;
    }
    const size_t per_batch = std::max<size_t>(1, batch_bound_bytes / record_bytes);
    const char *bytes = static_cast<const char *>(records);
    for (size_t first = 0; first < count; first += per_batch) {
        const size_t n = std::min(per_batch, count - first);
        app_measure_batch_ptr batch = batch_pool.make(type, bytes + first * record_bytes, n, record_bytes);
        if (batch)
            batch->blocks_before = quint32(blocks_before);
        emit (this->*signal)(batch);
    }
}

// The raw samples go out in batches divided where a configuration block
// stood among them, and where the instrument took a line that writes an
// input's kind, with raw_samples_anew_send() there.
void analysis_packet_app::emit_adc_batches()
{
    if (manager.decode_adc_packets(adc_samples))
        manager.scale_adc_samples(adc_samples);
    const size_t per_word = manager.adc_samples_per_word();
    quint64 blocks = manager.blocks_before_marks();
    size_t first = 0;
    for (const chunk_response_parser::stream_mark &mark : manager.stream_marks()) {
        if (mark.kind == chunk_response_parser::stream_mark::anew && mark.raw_inputs == 0)
            continue;
        const size_t end = std::max(first, std::min(adc_samples.size(), mark.adc_words * per_word));
        emit_adc_samples(first, end, blocks);
        first = end;
        if (mark.kind == chunk_response_parser::stream_mark::anew)
            emit raw_samples_anew_send(mark.raw_inputs);
        else
            blocks = mark.blocks_before;
    }
    emit_adc_samples(first, adc_samples.size(), blocks);
}

void analysis_packet_app::emit_adc_samples(size_t first, size_t end, quint64 blocks_before)
{
    if (end > first)
        emit_in_batches(&analysis_packet_app::adc_packet_anaylysis_finish_send,
                        app_measure_signal_info_t::type_raw_sample, adc_samples.data() + first, end - first,
                        sizeof(scope_measure_info_t), blocks_before);
}

// The time-stamp filter runs over the whole pass, batch after batch, so the
// records kept are the ones a pass in one batch keeps. A pass that keeps
// none still sends one null batch. The batches are divided where a
// configuration block stood among the records, and where the instrument
// took a line that changes what they measure, with xy_records_anew_send()
// there.
void analysis_packet_app::emit_xy_batches()
{
    const size_t pending = manager.xy_frames_pending();
    quint64 blocks = manager.blocks_before_marks();
    bool sent = false;
    size_t first = 0;
    for (const chunk_response_parser::stream_mark &mark : manager.stream_marks()) {
        const size_t end = std::max(first, std::min(pending, mark.frames));
        sent = emit_xy_frames(first, end, blocks) || sent;
        first = end;
        if (mark.kind == chunk_response_parser::stream_mark::anew)
            emit xy_records_anew_send();
        else
            blocks = mark.blocks_before;
    }
    if (pending == 0) {
        manager.follow_breaks_alone();
        note_instrument_drops(false);
        return;
    }
    sent = emit_xy_frames(first, pending, blocks) || sent;
    manager.end_time_stamp_pass();
    manager.clear_xy_frames();
    note_instrument_drops(true);
    if (!sent)
        emit xy_packet_anaylysis_finish_send(app_measure_batch_ptr());
}

bool analysis_packet_app::emit_xy_frames(size_t first, size_t end, quint64 blocks_before)
{
    const size_t per_batch = batch_bound_bytes / sizeof(rxy_measure_info_t);
    bool sent = false;
    for (; first < end; first += per_batch) {
        if (app_measure_batch_ptr batch = xy_batch(first, std::min(per_batch, end - first))) {
            batch->blocks_before = quint32(blocks_before);
            emit xy_packet_anaylysis_finish_send(batch);
            sent = true;
        }
    }
    return sent;
}

// Records the instrument left out are lost as surely as those dropped here.
// Only a pass that read records counts towards the episode's end.
void analysis_packet_app::note_instrument_drops(bool records_read)
{
    const record_spacing::records dropped = manager.take_instrument_dropped_records();
    if (!records_read && dropped.most == 0)
        return;
    if (instrument_loss.note_pass(dropped.fewest, dropped.most))
        emit instrument_drops_signal(instrument_loss.summary());
}

// The records are decoded, filtered and completed inside the batch block
// itself: no copy of megabytes per batch.
app_measure_batch_ptr analysis_packet_app::xy_batch(size_t first, size_t count)
{
    constexpr size_t record_bytes = sizeof(rxy_measure_info_t);
    app_measure_batch_ptr batch = batch_pool.acquire(app_measure_signal_info_t::type_demodulator, count,
                                                     record_bytes);
    if (!batch)
        return batch;
    auto *records = reinterpret_cast<rxy_measure_info_t *>(batch->data());
    manager.decode_xy_frames(first, count, records);
    count = manager.keep_new_time_stamps(records, count);
    manager.apply_reference_frequency(records, count);
    if (count == 0)
        return {};
    measure_batch_pool::set_record_count(*batch, count, record_bytes);
    return batch;
}

void analysis_packet_app::reset()
{
    QMutexLocker lock(&mutex);
    phase = 0;
    answer_awaited = false;
    {
        QMutexLocker receive(&receive_lock);
        receive_queue.clear();
        connection_positions.clear();
    }
    parse_buffer.resize(0);
    manager.restart_stream();
    manager.clear_marks();
    // The bytes to come are of the connection written on now; what the
    // bytes thrown away held is lost.
    const quint64 connection = lines.connection_written();
    if (connection != lines.connection_parsed()) {
        lines.parse_connection(connection);
        manager.restart_connection();
    }
    manager.bytes_lost();
}
