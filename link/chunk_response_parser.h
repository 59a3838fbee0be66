#pragma once

// Cuts the instrument's response stream into chunked records, drops status
// lines, resynchronises on damaged or foreign bytes and sorts each complete
// record by kind into lists that the packet analysis takes.
//
// Wire format: a record is one or more chunks followed by "0\r\n\r\n"; a chunk
// is 8 hex digits of payload length, CR LF, the payload, CR LF. Chunk 0 holds
// the record kind as one digit: 0 whole demodulator frames, 1 whole 8-byte ADC
// words, 2 a named record (name, number, body). A record that holds none of
// what its kind says (its kind digit damaged on the way) is given up as lost
// bytes, never read as another kind. "success\r" and "fail\r" status lines
// may stand between records.

#include "link/command_ledger.h"
#include "link/config_packet_struct_info.h"
#include "link/rall_packet_struct_info.h"

#include <QByteArray>
#include <QVector>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

enum chunk_parse_result {
    chunk_ok = 0,
    chunk_bad_header = 1,
    chunk_no_entries = 2,
    chunk_record_error = 3,
    chunk_incomplete = 4,
};

struct response_chunk_t {
    qint32 length = 0;
    QByteArray header_end = "\r\n";
    QByteArray payload;
    QByteArray payload_end = "\r\n";
};

struct response_record_t {
    QVector<response_chunk_t> chunks;
    QByteArray end_marker = "0\r\n\r\n";
};

class chunk_response_parser {
public:
    // The largest record the instrument sends, with a margin: a raw capture
    // of 65536 points is 512 KiB of words, a configuration block at most
    // 6840 bytes, and demodulator frames come in bursts that the 2 MiB read
    // buffer takes whole. A chunk length that would carry a record past this
    // is a damaged header.
    static constexpr qint32 max_record_bytes = 2 * 1024 * 1024;
    // A chunk alone within that bound: its length, CR LF and the trailer.
    static constexpr qint32 max_chunk_length = max_record_bytes - 12;
    // A damaged length below that bound would still hold back everything
    // behind it until the stream had filled it. A length that a record end
    // inside its claimed payload disproves is given up at once, so while
    // records keep coming the next one's end disproves it. Bytes that still
    // cannot make a record once the stream has been silent this long are
    // given up too, all of them together, so a stream that stopped holds
    // them no longer than this in total. Silence, not the age of the waiting
    // bytes: a record that a busy machine or a slow link brings in over many
    // seconds is never cut. The largest record crosses even a full-speed USB
    // link in about two seconds.
    static constexpr qint64 stall_limit_ms = 3000;
    // One parse pass counts at most this long towards that silence. A pass
    // after a longer gap was held up itself, and the thread that reads the
    // link may well have been held up with it, so the bytes that came
    // meanwhile may not have been handed on yet: the gap is no silence of
    // the stream.
    static constexpr qint64 max_pass_gap_ms = 500;
    static constexpr int header_bytes = 10;
    static constexpr int frame_128_bytes = 128;
    static constexpr int frame_160_bytes = 160;

    chunk_response_parser();

    // Consumes every complete record at the front of `buffer` and sorts it
    // into the lists. frame_variant 0 keeps 128-byte frames, 1 and 2 keep
    // 160-byte frames. Returns 1 when bytes were discarded in this call.
    int parse_and_sort(QByteArray &buffer, int frame_variant);

    // The same cutting without sorting: appends each complete record.
    int parse_stream(QByteArray &buffer, QVector<response_record_t> &records);

    // True when a chunk header (8 hex digits, CR LF, a length within
    // max_chunk_length) stands at `position`.
    static bool is_chunk_header(const QByteArray &buffer, qsizetype position);

    // Raw frame bytes of one size, back to back (variant 0: 128 bytes, any
    // other: 160 bytes); the engine reads them and then clears the list.
    const std::vector<char> &frame_bytes(int frame_variant) const;
    // Why the frames after a break need not follow on those before it, or
    // what the instrument said of their rate there.
    enum class stream_break {
        lost_bytes, // stream bytes were discarded here or on the way
        command,    // the instrument took (or may have taken) a line here
                    // that set the record rate or switched the stream
        report,     // a configuration report stood here
    };
    struct frame_break {
        size_t frames; // frames listed before it
        stream_break kind;
        // The record-rate divider a command set or a report showed; none
        // where it gave none.
        std::optional<quint32> divider;
        // A command's switch of the stream: on (true) or off (false); none
        // where it switched neither.
        std::optional<bool> records_on;
        // False where the line may not have been taken: a refused line of
        // several commands, or a status line the ledger could not pair for
        // sure, which may be that of a line waiting.
        bool surely = true;
    };
    // The breaks since the frames were last cleared, in order.
    std::vector<frame_break> frame_breaks(int frame_variant) const;
    // The frames cut from here on need not follow on those before.
    void note_break(stream_break kind = stream_break::lost_bytes, std::optional<quint32> divider = std::nullopt,
                    std::optional<bool> records_on = std::nullopt, bool surely = true);
    // The smallest demodulator record: its kind chunk (a header, the digit,
    // CR LF), a chunk of one 128-byte frame and the record end. Foreign
    // bytes fewer than this held no frame.
    static constexpr qsizetype min_frames_record_bytes = header_bytes + 3 + header_bytes + frame_128_bytes + 2 + 5;

    // Places in the stream that the windows divide their records at, with
    // the frames and raw-sample words listed before each.
    struct stream_mark {
        enum kind_t {
            // A configuration block stood here, or a connection began:
            // `blocks` of the connection stand before what follows.
            blocks,
            // A command taken here changed what the records measure; the
            // raw samples of the signal inputs in `raw_inputs` (bit n: input
            // n + 1) are of another kind from here on.
            anew,
        };
        size_t frames = 0;
        size_t adc_words = 0;
        kind_t kind = blocks;
        quint64 blocks_before = 0;
        int raw_inputs = 0;
    };
    // The marks since the last clear_marks(), in stream order.
    std::vector<stream_mark> stream_marks(int frame_variant) const;
    // The configuration blocks of the connection that stood before the
    // frames and words listed when the marks were last cleared.
    quint64 blocks_before_marks() const { return marks_base_blocks; }
    void clear_marks();
    void clear_frames(int frame_variant);
    bool frames_empty(int frame_variant) const;

    // Each take returns the whole list and leaves it empty with its capacity.
    std::vector<quint64> take_adc_words();
    // The same into `words`, whose old content goes and whose memory the
    // list keeps: taking pass after pass allocates nothing.
    void take_adc_words(std::vector<quint64> &words);
    QVector<config_data_struct::config_packet_struct_info> take_config_packets();
    QVector<rall_packet_struct_info> take_rall_packets();

    bool adc_words_empty() const { return adc_words.empty(); }
    bool config_packets_empty() const { return config_packets.isEmpty(); }
    bool rall_packets_empty() const { return rall_packets.isEmpty(); }
    qsizetype adc_word_count() const { return qsizetype(adc_words.size()); }

    void reset_lists();
    // Status lines are paired with the command lines written
    // (command_ledger); without a ledger none is sure.
    void follow_ledger(command_ledger *ledger) { lines = ledger; }
    // A new connection's stream begins: its configuration blocks count from 1.
    void restart_connection();
    // Status lines that stood in stream bytes lost here ("success" true),
    // in order.
    void lost_status_lines(const std::vector<bool> &success);
    // Whether `bytes` are the start of a status line cut short, and of which
    // ("success" true).
    static std::optional<bool> status_line_start(const QByteArray &bytes);
    // The status lines ("success" true) that start at offsets [from, to) of
    // `bytes`, where one can stand: after a record's end or another status
    // line (bytes[from - 1] is the byte before `from`), and before a record,
    // a status line or the end of `bytes`.
    static std::vector<bool> status_lines_in(const QByteArray &bytes, qsizetype from, qsizetype to);
    // The caller emptied its buffer: what comes next is a new stream.
    void restart_stream();

    // The first 8 bytes as a little-endian 64-bit word; 0 when fewer are there.
    static quint64 read_first_word(const QByteArray &bytes);
    // A little-endian value of type T from the front of the bytes (2 bytes
    // for quint16, 4 for quint32 and float, 8 for double); 0 when fewer are
    // there.
    template <typename T>
    static T bytes_to_value(const QByteArray &bytes);

    // Test seam: the milliseconds clock that times the stream's silence.
    void set_clock_for_tests(std::function<qint64()> clock_ms);

private:
    struct chunk_view {
        const char *data;
        qint32 length;
    };

    // `on_record` takes the record read and returns false where it holds
    // none of what its kind says.
    template <typename Sink>
    int cut_stream(QByteArray &buffer, Sink &&on_record);
    // `failed_at` is the offset of the chunk that failed or has not fully arrived.
    chunk_parse_result read_record(const char *data, qsizetype size, qsizetype &used,
                                   qsizetype &failed_at);
    // Counts the time since the last pass as silence when the buffer gained
    // no bytes since then, and starts the count again when it did.
    void note_pass(qsizetype size, qint64 now);
    // Foreign bytes in front of a record were given up: once they could
    // have held a record, the spacing breaks.
    void give_up_foreign_bytes(qsizetype count);
    // The kind of the record read where it holds what its kind chunk says:
    // a digit the format knows, with the chunks that kind is read from,
    // frames or raw words whole. None where it does not.
    std::optional<quint32> kind_held(int frame_variant) const;
    static qint32 frame_bytes_of(int frame_variant) { return frame_variant == 0 ? frame_128_bytes : frame_160_bytes; }
    // note_break without telling the ledger, which heard of the loss already.
    void break_spacing(stream_break kind = stream_break::lost_bytes, std::optional<quint32> divider = std::nullopt,
                       std::optional<bool> records_on = std::nullopt, bool surely = true);
    // True once the stream has been silent for stall_limit_ms.
    bool stream_stalled() const { return silent_ms >= stall_limit_ms; }
    // Offset of the record that follows a record end inside the claimed
    // payload of the incomplete chunk at `chunk_at`, or -1: that record end
    // shows the chunk's length to be damaged.
    static qsizetype record_after_damaged_length(const char *front, qsizetype rest, qsizetype chunk_at);
    // `room`: bytes left for this chunk within the largest record.
    static chunk_parse_result read_chunk(const char *data, qsizetype size, qsizetype room,
                                         chunk_view &chunk, qsizetype &used);

    void sort_record(quint32 kind, int frame_variant);
    void sort_frames(const chunk_view &chunk, int frame_variant);
    void sort_adc_words(const chunk_view &chunk);
    void sort_named_record();
    // A status line at the place parsed: the ledger's line acts here.
    void take_status_line(bool success);
    static command_ledger::pairing unknown_pairing(bool success);
    // A line of these effects set the record rate or switched the stream.
    static bool switches_records(const command_ledger::line_effects &effects);
    void prove_answers();
    // A command taken here changed what the records measure.
    void mark_anew(int raw_inputs);
    void mark_blocks(quint64 blocks_before);
    size_t frame_bytes_listed() const { return frames_128.size() + frames_160.size(); }

    std::vector<chunk_view> record_chunks; // chunks of the record being read
    std::vector<char> frames_128;
    std::vector<char> frames_160;
    struct byte_break {
        size_t frame_bytes; // bytes in the frame lists at the break
        frame_break at;
    };
    std::vector<byte_break> breaks;
    // As stream_mark, with bytes of the frame lists for frames.
    std::vector<stream_mark> marks;
    quint64 marks_base_blocks = 0;
    std::vector<quint64> adc_words;
    QVector<config_data_struct::config_packet_struct_info> config_packets;
    QVector<rall_packet_struct_info> rall_packets;
    // Answers listed (their indexes) whose lines taken a later status line
    // may prove all (command_ledger::answer_place::count_whole).
    std::vector<qsizetype> answers_to_prove;
    command_ledger *lines = nullptr;
    quint64 blocks_parsed = 0;
    std::function<qint64()> clock_ms;
    // The clock at the last pass, or -1 before the first pass of a stream.
    qint64 last_pass_ms = -1;
    // Silence of the stream counted since bytes last came.
    qint64 silent_ms = 0;
    // The buffer's size when the last call returned.
    qsizetype carried_bytes = 0;
    // Foreign bytes given up at the front since the last record or status
    // line.
    qsizetype foreign_bytes = 0;
};
