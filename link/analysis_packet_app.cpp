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

namespace {

// "HTON1" switches the demodulator records on, "HTSI" sets their rate: the
// record after either may follow its predecessor by any time.
bool restarts_demodulator_records(const QStringList &texts)
{
    for (const QString &text : texts) {
        for (const QStringRef &command : text.splitRef(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringRef word = command.trimmed();
            if (word == QLatin1String("HTON1") || word.startsWith(QLatin1String("HTSI")))
                return true;
        }
    }
    return false;
}

// "ISRC" makes a signal input measure a voltage or a current, "HTSI" sets
// the record rate: the records after either measure in other units or at
// another rate than those before.
bool changes_what_records_measure(const QStringList &texts)
{
    for (const QString &text : texts) {
        for (const QStringRef &command : text.splitRef(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringRef word = command.trimmed();
            if (word.startsWith(QLatin1String("ISRC")) || word.startsWith(QLatin1String("HTSI")))
                return true;
        }
    }
    return false;
}

// The signal inputs whose kind (voltage or current) an "ISRC" of these
// texts writes, as bits (bit n: input n + 1). "ISRC<n>,<kind>" names its
// input; an instrument of one input writes "ISRC<kind>" alone.
int inputs_whose_kind_is_written(const QStringList &texts)
{
    int inputs = 0;
    for (const QString &text : texts) {
        for (const QStringRef &command : text.splitRef(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringRef word = command.trimmed();
            if (!word.startsWith(QLatin1String("ISRC")))
                continue;
            const QStringRef arguments = word.mid(4);
            const int comma = arguments.indexOf(QLatin1Char(','));
            bool ok = comma < 0;
            const int input = ok ? 1 : arguments.left(comma).trimmed().toInt(&ok);
            // A number that names no input may still be one: every input counts.
            inputs |= ok && input >= 1 && input <= 30 ? 1 << (input - 1) : ~0;
        }
    }
    return inputs;
}

// Whether these texts leave the demodulator records switched off ("HTON0"
// after any "HTON1"), on, or as they were.
enum class records_switch { unchanged, off, on };
records_switch switch_of_demodulator_records(const QStringList &texts)
{
    records_switch last = records_switch::unchanged;
    for (const QString &text : texts) {
        for (const QStringRef &command : text.splitRef(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringRef word = command.trimmed();
            if (word == QLatin1String("HTON0"))
                last = records_switch::off;
            else if (word == QLatin1String("HTON1"))
                last = records_switch::on;
        }
    }
    return last;
}

// The answer to "RALL?" comes back among the stream's records.
bool asks_for_an_answer(const QStringList &texts)
{
    for (const QString &text : texts) {
        for (const QStringRef &command : text.splitRef(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (command.trimmed() == QLatin1String("RALL?"))
                return true;
        }
    }
    return false;
}

} // namespace

analysis_packet_app::analysis_packet_app(QObject *parent, int receive_limit_bytes, int parse_bytes_per_pass)
    : QObject(parent)
    , receive_queue(receive_limit_bytes > 0 ? receive_limit_bytes : default_receive_limit_bytes)
    , parse_bytes_per_pass(parse_bytes_per_pass > 0 ? parse_bytes_per_pass : default_parse_bytes_per_pass)
{
    // Reserved, so that emptying the buffer keeps its memory for the next pass.
    parse_buffer.reserve(this->parse_bytes_per_pass);
    manager.place_config_blocks([this](quint64 status_lines) { return config_block_left_after(status_lines); });
}

void analysis_packet_app::attach_link(const communication_app *link)
{
    connect(link, &communication_app::communication_app_sample_data_signal, this,
            &analysis_packet_app::analysis_packet_app_receive_data_packet_slot, Qt::DirectConnection);
    connect(link, &communication_app::communication_app_instrument_info_signal, this,
            &analysis_packet_app::interface_build_slot);
    connect(
        link, &communication_app::communication_app_commands_written_signal, this,
        [this](const QStringList &texts, const QVector<quint64> &, qint64 began_ns) {
            line_written(began_ns);
            texts_written(texts);
        },
        Qt::DirectConnection);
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
    if (restarts_demodulator_records(texts))
        mark_stream_restart();
    if (changes_what_records_measure(texts))
        mark_records_anew(inputs_whose_kind_is_written(texts));
    if (asks_for_an_answer(texts))
        answer_awaited = true;
    const records_switch records = switch_of_demodulator_records(texts);
    if (records != records_switch::unchanged)
        records_switched_off = records == records_switch::off;
}

void analysis_packet_app::mark_stream_restart()
{
    QMutexLocker lock(&receive_lock);
    receive_queue.mark();
}

void analysis_packet_app::mark_records_anew(int raw_inputs)
{
    QMutexLocker lock(&receive_lock);
    anew_positions.push_back({receive_queue.end_position(), raw_inputs});
}

void analysis_packet_app::mark_connection_start()
{
    // The lines of the connection before are let go first: until the parse
    // comes to the new connection's bytes, its blocks are placed by no line.
    taken_lines.restart();
    QMutexLocker lock(&receive_lock);
    connection_positions.push_back(receive_queue.end_position());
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
    manager.configure();
    // The drops of the instrument connected before are told in full.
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
    sweep_acknowledged.clear();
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

// A pass stops at each mark, so that the records before it are cut before
// the engine hears of the restart.
qsizetype analysis_packet_app::take_waiting(qsizetype budget, bool &overflowed, bool &more)
{
    bool restarted = false;
    std::optional<int> anew;
    bool connected = false;
    qsizetype taken;
    {
        QMutexLocker lock(&receive_lock);
        while (receive_queue.take_mark())
            restarted = true;
        anew = take_anew_positions(budget);
        connected = take_connection_starts(budget);
        taken = receive_queue.take_into(parse_buffer, budget);
        overflowed = std::exchange(receive_overflowed, false);
        more = taken > 0 && !receive_queue.isEmpty();
    }
    if (connected)
        manager.restart_acknowledgements();
    if (restarted)
        manager.restart_record_spacing(!overflowed);
    if (anew)
        anew_marks.push_back({manager.xy_frames_pending(), manager.adc_words_pending(), *anew});
    return taken;
}

// Under receive_lock: whether a write that changes what the records measure
// stands before the next byte, with the inputs whose kind the writes there
// set; the budget then ends at the next such write.
std::optional<int> analysis_packet_app::take_anew_positions(qsizetype &budget)
{
    std::optional<int> anew;
    while (!anew_positions.empty() && anew_positions.front().position <= receive_queue.position()) {
        anew = anew.value_or(0) | anew_positions.front().raw_inputs;
        anew_positions.pop_front();
    }
    if (!anew_positions.empty())
        budget = std::min(budget, anew_positions.front().position - receive_queue.position());
    return anew;
}

// Under receive_lock: whether a connection began before the next byte; the
// budget then ends at the next connection's start.
bool analysis_packet_app::take_connection_starts(qsizetype &budget)
{
    bool started = false;
    while (!connection_positions.empty() && connection_positions.front() <= receive_queue.position()) {
        connection_positions.pop_front();
        ++parsed_connection;
        started = true;
    }
    if (!connection_positions.empty())
        budget = std::min(budget, connection_positions.front() - receive_queue.position());
    return started;
}

std::optional<qint64> analysis_packet_app::config_block_left_after(quint64 status_lines)
{
    return taken_lines.taken_after(parsed_connection, status_lines);
}

void analysis_packet_app::emit_batches()
{
    emit_xy_batches();
    emit_adc_batches();
    anew_marks.clear();
    if (manager.decode_sweep_packets(sweep_points, &sweep_acknowledged)) {
        emit sweep_answer_acknowledgements_send(sweep_acknowledged);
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
                                          size_t record_bytes)
{
    if (count == 0) {
        emit (this->*signal)(app_measure_batch_ptr());
        return;
    }
    const size_t per_batch = std::max<size_t>(1, batch_bound_bytes / record_bytes);
    const char *bytes = static_cast<const char *>(records);
    for (size_t first = 0; first < count; first += per_batch) {
        const size_t n = std::min(per_batch, count - first);
        emit (this->*signal)(batch_pool.make(type, bytes + first * record_bytes, n, record_bytes));
    }
}

// The raw samples parsed before a write of an input's kind and those after
// it go out in separate batches, with raw_samples_anew_send() between them.
void analysis_packet_app::emit_adc_batches()
{
    if (manager.decode_adc_packets(adc_samples))
        manager.scale_adc_samples(adc_samples);
    const size_t per_word = manager.adc_samples_per_word();
    size_t first = 0;
    for (const anew_mark &mark : anew_marks) {
        if (mark.raw_inputs == 0)
            continue;
        const size_t end = std::min(adc_samples.size(), mark.adc_words * per_word);
        emit_adc_samples(first, end);
        emit raw_samples_anew_send(mark.raw_inputs);
        first = std::max(first, end);
    }
    emit_adc_samples(first, adc_samples.size());
}

void analysis_packet_app::emit_adc_samples(size_t first, size_t end)
{
    if (end > first)
        emit_in_batches(&analysis_packet_app::adc_packet_anaylysis_finish_send,
                        app_measure_signal_info_t::type_raw_sample, adc_samples.data() + first, end - first,
                        sizeof(scope_measure_info_t));
}

// The time-stamp filter runs over the whole pass, batch after batch, so the
// records kept are the ones a pass in one batch keeps. A pass that keeps
// none still sends one null batch.
void analysis_packet_app::emit_xy_batches()
{
    const size_t pending = manager.xy_frames_pending();
    bool sent = false;
    size_t first = 0;
    for (const anew_mark &mark : anew_marks) {
        sent = emit_xy_frames(first, mark.xy_frames) || sent;
        emit xy_records_anew_send();
        first = mark.xy_frames;
    }
    if (pending == 0)
        return;
    sent = emit_xy_frames(first, pending) || sent;
    manager.end_time_stamp_pass();
    manager.clear_xy_frames();
    note_instrument_drops();
    if (!sent)
        emit xy_packet_anaylysis_finish_send(app_measure_batch_ptr());
}

bool analysis_packet_app::emit_xy_frames(size_t first, size_t end)
{
    const size_t per_batch = batch_bound_bytes / sizeof(rxy_measure_info_t);
    bool sent = false;
    for (; first < end; first += per_batch) {
        if (app_measure_batch_ptr batch = xy_batch(first, std::min(per_batch, end - first))) {
            emit xy_packet_anaylysis_finish_send(batch);
            sent = true;
        }
    }
    return sent;
}

// Records the instrument left out are lost as surely as those dropped here.
void analysis_packet_app::note_instrument_drops()
{
    if (instrument_loss.note_pass(manager.take_instrument_dropped_records()))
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
        anew_positions.clear();
        connection_positions.clear();
        // The bytes to come are of the connection written on now; their
        // status lines count from here, short of its lines written so far.
        parsed_connection = taken_lines.connection();
    }
    anew_marks.clear();
    parse_buffer.resize(0);
    manager.restart_stream();
    manager.restart_acknowledgements();
}
