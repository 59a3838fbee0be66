#pragma once

// Chunked response records: each chunk is 8 hexadecimal digits of its payload
// length, CR LF, the payload, CR LF; a record is its chunks and "0\r\n\r\n".

#include <QByteArray>
#include <QList>
#include <QString>

class sim_chunk_encoder {
public:
    static QByteArray chunk(const QByteArray& payload);
    static QByteArray record(const QList<QByteArray>& payloads);
    // Kind 0: concatenated demodulator frames.
    static QByteArray frames_record(const QByteArray& frames);
    // Kind 1: concatenated 8-byte ADC words.
    static QByteArray adc_record(const QByteArray& words);
    // Kind 2: "mult-config" or "RALL" with a decimal record number.
    static QByteArray named_record(const QString& name, int number, const QByteArray& payload);
    // The same record with the length of its second chunk announced `added`
    // bytes too long, so that the payload is not followed by CR LF where the
    // header says (1048576: one damaged hex digit, a megabyte more).
    static QByteArray corrupt_length(const QByteArray& record, qint64 added = 1);
};
