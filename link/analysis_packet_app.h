#pragma once

// The pipeline stage between the link and the windows: buffers the raw
// response stream, lets the packet analysis cut and decode it on the analysis
// thread, and hands the results of a pass on per kind, in batches of at most
// batch_bound_bytes. Parse and emit alternate on consecutive ticks, so each
// kind goes out at most every 100 ms. A query's answer is the exception:
// the sweeper sets its next value only once it has it, so while one is
// awaited, arriving bytes are stepped at once and parsed in any phase, and
// a pass that holds an answer goes out in the step that parsed it.
//
// The stream bytes enter the receive buffer in the sample thread itself,
// under a lock of their own, and a sleeping analysis thread is woken to take
// them. Handed over as queued signals instead, every read would wait as a
// copy in the analysis thread's event queue, which nothing bounds.
//
// Under overload it degrades to its capacity instead of falling further
// behind: a parse pass takes at most parse_bytes_per_pass of the waiting
// stream, so a pass never grows with the backlog; the waiting bytes are
// bounded, the oldest leaving in one step and raising the data-loss state;
// and the buffers and batch blocks are reused from cycle to cycle.
//
// The hand-off to the GUI thread, where the windows live, is bounded too.
// Every batch sent there waits in that thread's event queue until the thread
// comes to it, and nothing else limits that queue: a GUI thread stalled for
// seconds would let gigabytes of batches pile up behind it. So at most
// max_cycles_in_flight emit cycles wait there; past that the emit step holds
// back, the stream bytes wait in the receive buffer, and its bound drops the
// oldest of them in one step, raising the data-loss state once for the
// episode.

#include "link/analysis_packet_manager.h"
#include "link/app_config_signal_info_t.h"
#include "link/app_measure_signal_info_t.h"
#include "link/config_packet_struct_info.h"
#include "link/instrument_drop_episodes.h"
#include "link/measure_batch_pool.h"
#include "link/stream_receive_queue.h"
#include "link/command_ledger.h"
#include "model/loss_episode.h"
#include "model/measurement_records.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class communication_app;

class analysis_packet_app : public QObject {
    Q_OBJECT
public:
    // Past this many unparsed bytes the oldest are dropped and the data-loss
    // state is raised: 0.4 s of a million 160-byte records per second.
    static constexpr int default_receive_limit_bytes = 64 * 1024 * 1024;
    // Stream bytes one parse pass takes: about 100,000 demodulator frames,
    // so up to a million records a second at one pass per 100 ms.
    static constexpr int default_parse_bytes_per_pass = 16 * 1024 * 1024;
    // Emit cycles sent to the GUI thread and not yet reached there: one the
    // thread is taking, one waiting.
    static constexpr int max_cycles_in_flight = 2;
    // Record bytes one batch holds at most. A pass after a stall can decode
    // more than a window holds (32 MiB); in batches this size the window's
    // bound drops whole batches of the oldest records, and frees their blocks,
    // rather than keeping a cut block of the whole pass.
    static constexpr size_t batch_bound_bytes = 4 * 1024 * 1024;

    explicit analysis_packet_app(QObject *parent = nullptr,
                                 int receive_limit_bytes = default_receive_limit_bytes,
                                 int parse_bytes_per_pass = default_parse_bytes_per_pass);

    // Takes the stream bytes `link` reads, in the thread that reads them, and
    // the instrument descriptions it reads, queued into this app's thread;
    // learns in the link's own thread what it wrote and when it began a
    // connection.
    void attach_link(const communication_app *link);

    // The 50 ms tick: emit when a parse ran last, else parse when data
    // waits; with none, an episode of the instrument's drops ends once the
    // stream was switched off (what waits to be judged told first) or has
    // been quiet for the quiet span.
    void step();
    // Nothing to emit and no stream bytes waiting: the step can sleep.
    bool idle() const;
    // Back to "parse next" with an empty receive buffer.
    void reset();
    // Emit cycles sent to the GUI thread that it has not reached yet.
    int cycles_in_flight() const { return in_flight->load(); }
    // Stream bytes in the receive buffer, not yet taken by a parse pass.
    // Safe to call from any thread.
    qsizetype waiting_bytes() const;
    // The link begins a connection (command_ledger::begin_connection came
    // first): the stream bytes after those received so far are the new
    // instrument's. Safe to call from any thread.
    void mark_connection_start();
    // The link wrote these texts (command_ledger has the line): a query's
    // answer is awaited, and a switch of the records off or on is kept.
    // Safe to call from any thread.
    void texts_written(const QStringList &texts);
    // The records the instrument dropped, as episodes (analysis thread).
    const instrument_drop_episodes &instrument_drops() const { return instrument_loss; }

signals:
    // Stream bytes arrived in an empty receive buffer: a sleeping step is
    // woken. Once per arrival into an empty buffer, so that a stalled thread
    // gathers no queue of wake-ups either.
    void work_queued();
    // Stream bytes arrived while a query's answer is awaited: the next step
    // comes at once, whatever the period.
    void answer_may_have_come();
    void xy_packet_anaylysis_finish_send(QSharedPointer<app_measure_signal_info_t> batch);
    // Sent between the record batches where the instrument took a command
    // line that changes what the records measure (its status line stood
    // there): those after it are of the new setting. Where the ledger cannot
    // pair a status line for sure, at each one that may be such a line's.
    void xy_records_anew_send();
    void adc_packet_anaylysis_finish_send(QSharedPointer<app_measure_signal_info_t> batch);
    // Sent between the raw-sample batches where the instrument took a line
    // that writes the kind (voltage or current) of the signal inputs in
    // `inputs` (bit n: input n + 1): the samples of those inputs after it
    // are of the new kind.
    void raw_samples_anew_send(int inputs);
    // Sent just before the sweep batches of an emit cycle: for each of
    // their answers in turn, the last command line of its connection that
    // the instrument had surely taken before it, and whether that was all
    // it had taken (command_ledger). The instrument takes lines in order, so
    // an answer that came after a later line than a query's was taken is no
    // answer to that query; nor, where all it had taken is known, one that
    // came before the line ahead of the query's was taken.
    void sweep_answer_lines_taken_send(QVector<quint64> lines_taken, QVector<bool> sure);
    void sweep_packet_anaylysis_finish_send(QSharedPointer<app_measure_signal_info_t> batch);
    void config_packet_anaylysis_finish_send(QVector<config_data_struct::config_packet_struct_info> packets);
    // The data-loss state, once per episode: event (4, "1") when a pass
    // discards stream bytes after a clean run, (4, "0") once a run of
    // passes has discarded nothing. A pass that discards between clean
    // ones under a steady overload does not toggle it.
    void data_lose_signal(app_config_signal_info_t info);
    // The records the instrument dropped, in one sentence for the user
    // (instrument_drop_episodes::summary); sent whenever it changes.
    void instrument_drops_signal(QString summary);

public slots:
    // Safe to call from any thread.
    void analysis_packet_app_receive_data_packet_slot(QByteArray set_value);
    // Takes a copy of the newly read instrument description; the text is not used.
    void interface_build_slot(QString json_string_data);

private:
    static constexpr qint32 sender_packet_analysis = 10;
    using batch_signal = void (analysis_packet_app::*)(QSharedPointer<app_measure_signal_info_t>);

    // Called by step() under the mutex. (Demodulator records have no output
    // list: they are decoded straight into their batch.)
    void clear_outputs();
    void parse();
    void emit_batches();
    void emit_xy_batches();
    void emit_adc_batches();
    // Sends adc_samples[first, end) in batches, if any.
    void emit_adc_samples(size_t first, size_t end, quint64 blocks_before);
    // Sends the records of pending frames [first, end) in batches; true
    // when one was sent.
    bool emit_xy_frames(size_t first, size_t end, quint64 blocks_before);
    // Demodulator records of pending frames [first, first + count) in a
    // batch; null when none is kept.
    app_measure_batch_ptr xy_batch(size_t first, size_t count);
    // Sends `count` records through `signal` in batches within the bound;
    // none as one null batch.
    void emit_in_batches(batch_signal signal, int32_t type, const void *records, size_t count,
                         size_t record_bytes, quint64 blocks_before = 0);
    // Whether the GUI thread is max_cycles_in_flight emit cycles behind.
    bool gui_thread_behind() const;
    // Counts the cycle just emitted until the GUI thread reaches it.
    void follow_hand_off();
    // Counts the gaps the time-stamp filter found in the instrument's stream.
    void note_instrument_drops(bool records_read);
    // Takes up to `budget` waiting bytes into the parse buffer, up to the
    // next loss or connection's start, and tells the engine of those before
    // them.
    qsizetype take_waiting(qsizetype budget, bool &overflowed, bool &more);
    // Under receive_lock: the status lines of the stream bytes lost before
    // the next byte, if bytes were lost there.
    std::optional<std::vector<bool>> take_losses();
    // Under receive_lock: the connection that begins before the next byte,
    // if one does; the budget then ends at the next connection's start.
    std::optional<quint64> take_connection_starts(qsizetype &budget);

    analysis_packet_manager manager;
    int phase = 0; // 0 parse next, 1 emit next
    // Held by the steps; taken before receive_lock where both are.
    mutable QMutex mutex;
    // The receive buffer: the pieces not yet parsed (under receive_lock, so
    // that a hand-over never waits for a pass), then, in parse_buffer, what
    // the last pass took and left (an unfinished record).
    mutable QMutex receive_lock;
    stream_receive_queue receive_queue;
    bool receive_overflowed = false;
    // Stream positions where the link began a connection, with its number
    // (under receive_lock).
    struct connection_start {
        qsizetype position = 0;
        quint64 connection = 0;
    };
    std::deque<connection_start> connection_positions;
    // The command lines written, which the status lines answer.
    command_ledger &lines = command_ledger::of_link();
    // A query was written and its answer not yet handed on.
    std::atomic<bool> answer_awaited{false};
    QByteArray parse_buffer;
    int parse_bytes_per_pass;
    loss_episode stream_loss;
    // Records the instrument dropped for want of room on the link.
    instrument_drop_episodes instrument_loss;
    // The link last switched the demodulator records off.
    std::atomic<bool> records_switched_off{false};
    std::vector<scope_measure_info_t> adc_samples;
    std::vector<sweep_measure_info_t> sweep_points;
    QVector<quint64> sweep_lines_taken;
    QVector<bool> sweep_lines_sure;
    QVector<config_data_struct::config_packet_struct_info> config_packets;
    measure_batch_pool batch_pool;
    // Shared with the receipts waiting in the GUI thread, which may outlive the app.
    std::shared_ptr<std::atomic<int>> in_flight = std::make_shared<std::atomic<int>>(0);
};
