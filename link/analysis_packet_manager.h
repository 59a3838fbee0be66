#pragma once

// The packet analysis engine: turns the parser's lists into measurement
// records. Demodulator frames become rxy_measure_info_t (with a time-stamp
// filter and the reference-frequency override), raw ADC words become scaled
// scope_measure_info_t samples, "RALL" lines become sweep_measure_info_t
// points, and configuration packets pass through. Layouts and encodings are
// chosen by the instrument model. Used only on the analysis thread.

#include "link/chunk_response_parser.h"
#include "link/config_packet_struct_info.h"
#include "link/record_spacing.h"
#include "link/time_stamp_set.h"
#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/instrument_model_table.h"
#include "model/lock_in_math.h"
#include "model/measurement_records.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class analysis_packet_manager {
public:
    analysis_packet_manager();

    // Takes a copy of the process-wide instrument description and resets the
    // time-stamp filter; called whenever a newly connected instrument is read.
    void configure();

    // Cuts the buffer's complete records into the parser's lists. Returns 1
    // when stream bytes were discarded in this pass.
    int parse_packets(QByteArray &buffer);
    // The stream buffer was emptied: its next bytes start a new stream.
    void restart_stream() { parser.restart_stream(); }
    // The status lines are paired with the lines of this ledger.
    void follow_ledger(command_ledger *ledger) { parser.follow_ledger(ledger); }
    // The bytes from here on are a new connection's.
    void restart_connection() { parser.restart_connection(); }
    // Where the windows divide the records (chunk_response_parser::stream_marks).
    std::vector<chunk_response_parser::stream_mark> stream_marks() const
    {
        return parser.stream_marks(frame_variant());
    }
    quint64 blocks_before_marks() const { return parser.blocks_before_marks(); }
    void clear_marks() { parser.clear_marks(); }

    // Demodulator frames waiting for decode_xy_packets.
    size_t xy_frames_pending() const;
    // Appends one record per pending demodulator frame; true when `out` is not empty.
    bool decode_xy_packets(std::vector<rxy_measure_info_t> &out);
    // Pending frames [first, first + count) into out[0 .. count); the frames
    // stay pending until clear_xy_frames(), so a pass can be decoded in parts.
    void decode_xy_frames(size_t first, size_t count, rxy_measure_info_t *out) const;
    void clear_xy_frames();
    // Drops records whose time stamp repeats; one that comes earlier than
    // the period is kept, for the spacing to judge. Returns the count kept.
    int filter_time_stamps(std::vector<rxy_measure_info_t> &records);
    // The same on records[0 .. count), which keeps the accepted ones at its front.
    size_t filter_time_stamps(rxy_measure_info_t *records, size_t count);
    // The same for one part of a pass decoded in parts: the parts are
    // filtered as one run, which end_time_stamp_pass() closes.
    size_t keep_new_time_stamps(rxy_measure_info_t *records, size_t count);
    void end_time_stamp_pass();
    // A pass that brought no records: what the instrument said in it (a
    // report, a line it took) is followed now, not once records come again.
    void follow_breaks_alone();
    // The stream stopped: the records that may be missing are told now.
    void stream_stopped() { spacing.stream_stopped(); }
    // Records the instrument left out of the stream (gaps in its time
    // stamps) since the last call, the fewest and the most.
    record_spacing::records take_instrument_dropped_records();
    // Stream bytes were lost here, with these status lines among them
    // ("success" true), in order: the records that follow need not follow
    // on those before.
    void bytes_lost(const std::vector<bool> &status_lines = {})
    {
        parser.lost_status_lines(status_lines);
        parser.note_break(chunk_response_parser::stream_break::lost_bytes);
    }
    // Writes the set frequency of an oscillator in external reference mode.
    void apply_reference_frequency(std::vector<rxy_measure_info_t> &records);
    void apply_reference_frequency(rxy_measure_info_t *records, size_t count);

    bool decode_adc_packets(std::vector<scope_measure_info_t> &out);
    // Raw-sample words waiting for decode_adc_packets, and the samples each gives.
    size_t adc_words_pending() const { return size_t(parser.adc_word_count()); }
    size_t adc_samples_per_word() const { return six_demodulator_family() ? 4 : 1; }
    // channel_types: two (pair mode) or four (quad mode) encodings.
    bool convert_adc_words(const std::vector<quint64> &words, std::vector<scope_measure_info_t> &out,
                           const QVector<int> &channel_types, bool pair_mode);
    void scale_adc_samples(std::vector<scope_measure_info_t> &samples);

    // One point per "RALL" answer, in arrival order; a line that cannot be
    // read gives unreadable_sweep_point(). True when an answer arrived.
    // `lines_taken`, if given, gets for each answer the last command line
    // its connection's instrument had surely taken before it, and `sure`
    // whether that was all it had taken.
    bool decode_sweep_packets(std::vector<sweep_measure_info_t> &out, QVector<quint64> *lines_taken = nullptr,
                              QVector<bool> *sure = nullptr);
    bool sweep_answer_waiting() const { return !parser.rall_packets_empty(); }
    bool parse_sweep_line(const QString &text, sweep_measure_info_t &point) const;

    bool collect_config_packets(QVector<config_data_struct::config_packet_struct_info> &out);

    void reset_time_stamps();

    // 0: 128-byte frames (six demodulators); 1 or 2: 160-byte frames.
    int frame_variant() const;

private:
    // The record spacing at a break of the stream.
    void follow_break(const chunk_response_parser::frame_break &at);
    bool six_demodulator_family() const;
    int demodulator_count() const { return model->demodulator_count; }
    size_t frame_bytes() const;
    void decode_frame(const char *frame, rxy_measure_info_t &record) const;
    int scope_source(int slot) const;
    double input_scale_factor(int source) const;

    chunk_response_parser parser;
    // Words taken from the parser, kept for their memory between passes.
    std::vector<quint64> adc_words;
    lock_in_math math;
    device_state_store store;
    instrument_description description;
    // The description's row of the model table, looked up once per configure.
    const instrument_model_t *model = &instrument_model_of(QString());

    quint8 filter_cycle = 0;
    // Where the pass being filtered stands: its next frame, and the places
    // where the parser discarded stream bytes, which restart the spacing.
    size_t pass_frame = 0;
    std::vector<chunk_response_parser::frame_break> pass_breaks;
    size_t next_break = 0;
    time_stamp_set seen_time_stamps;
    record_spacing spacing;
};
