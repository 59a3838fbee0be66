#pragma once

// Cuts the instrument's response stream into chunked records, drops status
// lines, resynchronises on damaged or foreign bytes and sorts each complete
// record by kind into lists that the packet analysis takes.
//
// Wire format: a record is one or more chunks followed by "0\r\n\r\n"; a chunk
// is 8 hex digits of payload length, CR LF, the payload, CR LF. Chunk 0 holds
// the record kind as decimal text: 0 demodulator frames, 1 ADC words, 2 a
// named record (name, number, body). "success\r" and "fail\r" status lines may
// stand between records.

#include "link/config_packet_struct_info.h"
#include "link/rall_packet_struct_info.h"

#include <QByteArray>
#include <QVector>

#include <cstdint>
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
    // A longer chunk is taken for a damaged header, so one corrupt length can
    // never stall the stream while memory piles up behind it.
    static constexpr qint32 max_chunk_length = 16 * 1024 * 1024;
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

private:
    struct chunk_view {
        const char *data;
        qint32 length;
    };

    template <typename Sink>
    int cut_stream(QByteArray &buffer, Sink &&on_record);
    chunk_parse_result read_record(const char *data, qsizetype size, qsizetype &used);
    static chunk_parse_result read_chunk(const char *data, qsizetype size, chunk_view &chunk,
                                         qsizetype &used);

    void sort_record(int frame_variant);
    void sort_frames(const chunk_view &chunk, int frame_variant);
    void sort_adc_words(const chunk_view &chunk);
    void sort_named_record();

    std::vector<chunk_view> record_chunks; // chunks of the record being read
    std::vector<char> frames_128;
    std::vector<char> frames_160;
    std::vector<quint64> adc_words;
    QVector<config_data_struct::config_packet_struct_info> config_packets;
    QVector<rall_packet_struct_info> rall_packets;
};
