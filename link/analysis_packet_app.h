#pragma once

// The pipeline stage between the link and the windows: buffers the raw
// response stream, lets the packet analysis cut and decode it on the analysis
// thread, and hands the results on as one batch per kind. Parse and emit
// alternate on consecutive ticks, so each kind goes out at most every 100 ms.
//
// Under overload it degrades to its capacity instead of falling further
// behind: a parse pass takes at most parse_bytes_per_pass of the waiting
// stream, so a batch never grows with the backlog; the waiting bytes are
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
#include "link/measure_batch_pool.h"
#include "link/stream_receive_queue.h"
#include "model/loss_episode.h"
#include "model/measurement_records.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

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

    explicit analysis_packet_app(QObject *parent = nullptr,
                                 int receive_limit_bytes = default_receive_limit_bytes,
                                 int parse_bytes_per_pass = default_parse_bytes_per_pass);

    // The 50 ms tick: emit when a parse ran last, else parse when data waits.
    void step();
    // Nothing to emit and no stream bytes waiting: the step can sleep.
    bool idle() const;
    // Back to "parse next" with an empty receive buffer.
    void reset();
    // Emit cycles sent to the GUI thread that it has not reached yet.
    int cycles_in_flight() const { return in_flight->load(); }

signals:
    // Stream bytes were queued: a sleeping step is woken.
    void work_queued();
    void xy_packet_anaylysis_finish_send(QSharedPointer<app_measure_signal_info_t> batch);
    void adc_packet_anaylysis_finish_send(QSharedPointer<app_measure_signal_info_t> batch);
    void sweep_packet_anaylysis_finish_send(QSharedPointer<app_measure_signal_info_t> batch);
    void config_packet_anaylysis_finish_send(QVector<config_data_struct::config_packet_struct_info> packets);
    // The data-loss state, once per episode: event (4, "1") when a pass
    // discards stream bytes after a clean run, (4, "0") once a run of
    // passes has discarded nothing. A pass that discards between clean
    // ones under a steady overload does not toggle it.
    void data_lose_signal(app_config_signal_info_t info);

public slots:
    void analysis_packet_app_receive_data_packet_slot(QByteArray set_value);
    // Takes a copy of the newly read instrument description; the text is not used.
    void interface_build_slot(QString json_string_data);

private:
    static constexpr qint32 sender_packet_analysis = 10;

    // Called by step() under the mutex. (Demodulator records have no output
    // list: they are decoded straight into their batch.)
    void clear_outputs();
    void parse();
    void emit_batches();
    void emit_xy_batch();
    // Whether the GUI thread is max_cycles_in_flight emit cycles behind.
    bool gui_thread_behind() const;
    // Counts the cycle just emitted until the GUI thread reaches it.
    void follow_hand_off();

    analysis_packet_manager manager;
    int phase = 0; // 0 parse next, 1 emit next
    mutable QMutex mutex;
    // The receive buffer: the pieces not yet parsed, then, in parse_buffer,
    // what the last pass took and left (an unfinished record).
    stream_receive_queue receive_queue;
    QByteArray parse_buffer;
    int parse_bytes_per_pass;
    bool receive_overflowed = false;
    loss_episode stream_loss;
    std::vector<scope_measure_info_t> adc_samples;
    std::vector<sweep_measure_info_t> sweep_points;
    QVector<config_data_struct::config_packet_struct_info> config_packets;
    measure_batch_pool batch_pool;
    // Shared with the receipts waiting in the GUI thread, which may outlive the app.
    std::shared_ptr<std::atomic<int>> in_flight = std::make_shared<std::atomic<int>>(0);
};
