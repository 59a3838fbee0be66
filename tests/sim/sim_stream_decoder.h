#pragma once

// The test side's own reading of the response stream, written from the wire
// format and sharing nothing with the simulated instrument's encoders.

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <vector>

struct decoded_named_record {
    QByteArray name;
    int number = 0;
    QByteArray payload;
};

struct decoded_frame {
    double x[8]{}, y[8]{};
    uint64_t osc_word[2]{};
    uint64_t status_word = 0;
};

class sim_stream_decoder {
public:
    // Consumes complete elements from the front of `buffer`.
    void decode(QByteArray& buffer);

    QList<QByteArray> status_lines;
    // For each status line, how many frame payloads came before it: the
    // stream is in order, so this tells what the instrument sent after.
    QList<int> frames_before_status;
    QList<QByteArray> frame_payloads; // kind 0
    QList<QByteArray> adc_payloads;   // kind 1
    QList<decoded_named_record> named_records;
    int skipped_bytes = 0; // bytes that started no element
    int bad_records = 0;   // a chunk whose payload is not followed by CR LF

    std::vector<decoded_frame> frames(int demods) const;
    std::vector<uint64_t> adc_words() const;

    static uint64_t le64(const char* p);
    static double le_double(const char* p);
    // Ones' complement sample fields.
    static double decode_24(uint32_t half);
    static double decode_16(uint16_t field);
    static double decode_14(uint16_t field);

private:
    enum class result { ok, incomplete, bad };
    result take_record(QByteArray& buffer);
};
