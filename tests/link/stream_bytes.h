/*
 * Builds the stream in layers: values become payload bytes, payloads become length-prefixed
 * chunks, and a record is its chunks plus an end mark, its first chunk a digit that differs per
 * record builder.
 */
#pragma once

// Builders for response-stream bytes as the instrument sends them.

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstring>

namespace stream_bytes {

inline QByteArray chunk(const QByteArray &payload, bool lower_case = false)
{
    // The hex size counts the payload without its closing CRLF: 10 bytes give "0000000A", or
    // "0000000a" in lower case.
    QByteArray header = QByteArray::number(payload.size(), 16).rightJustified(8, '0');
    if (!lower_case)
        header = header.toUpper();
    return header + "\r\n" + payload + "\r\n";
}

inline QByteArray record(const QList<QByteArray> &payloads)
{
    QByteArray bytes;
    for (const QByteArray &p : payloads)
        bytes += chunk(p);
    return bytes + "0\r\n\r\n";
}

inline QByteArray words(const QList<uint64_t> &values)
{
    QByteArray bytes;
    // Lowest byte first whatever the host's order: 0x0102 becomes 02 01 and six zeros.
    for (uint64_t v : values)
        for (int i = 0; i < 8; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    return bytes;
}

inline QByteArray adc_record(const QList<uint64_t> &values)
{
    return record({"1", words(values)});
}

inline QByteArray frames_record(const QByteArray &frames)
{
    return record({"0", frames});
}

inline QByteArray named_record(const QByteArray &name, const QByteArray &number, const QByteArray &body)
{
    return record({"2", name, number, body});
}

// One demodulator frame: doubles X, Y per demodulator, then the oscillator
// words, the status word and one unread word.
inline QByteArray frame(int demodulators, const QList<double> &xy, uint64_t osc1, uint64_t osc2,
                        uint64_t status)
{
    QByteArray bytes(demodulators * 16 + 32, '\0');
    // Values missing from xy stay 0.0; surplus ones are dropped before they reach the tail.
    for (int i = 0; i < xy.size() && i < demodulators * 2; ++i)
        std::memcpy(bytes.data() + 8 * i, &xy[i], 8);
    const QByteArray tail = words({osc1, osc2, status});
    // With two demodulators the tail fills bytes 32 to 55 of 64.
    std::memcpy(bytes.data() + demodulators * 16, tail.constData(), 24);
    return bytes;
}

} // namespace stream_bytes
