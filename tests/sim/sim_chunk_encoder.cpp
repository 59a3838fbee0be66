#include "tests/sim/sim_chunk_encoder.h"

QByteArray sim_chunk_encoder::chunk(const QByteArray& payload)
{
    return QByteArray::number(payload.size(), 16).toUpper().rightJustified(8, '0') + "\r\n" + payload
           + "\r\n";
}

QByteArray sim_chunk_encoder::record(const QList<QByteArray>& payloads)
{
    QByteArray out;
    for (const QByteArray& p : payloads)
        out += chunk(p);
    return out + "0\r\n\r\n";
}

QByteArray sim_chunk_encoder::frames_record(const QByteArray& frames)
{
    return record({"0", frames});
}

QByteArray sim_chunk_encoder::adc_record(const QByteArray& words)
{
    return record({"1", words});
}

QByteArray sim_chunk_encoder::named_record(const QString& name, int number, const QByteArray& payload)
{
    return record({"2", name.toLatin1(), QByteArray::number(number), payload});
}

QByteArray sim_chunk_encoder::corrupt_length(const QByteArray& rec, qint64 added)
{
    // The first chunk header sits at offset 0; chunk 0 of every record is short,
    // so the second header is the one that frames the bulk payload.
    const int second = 10 + rec.mid(0, 8).toInt(nullptr, 16) + 2;
    if (rec.size() < second + 10)
        return rec;
    const qint64 length = rec.mid(second, 8).toLongLong(nullptr, 16);
    QByteArray out = rec;
    out.replace(second, 8, QByteArray::number((length + added) & 0xFFFFFFFF, 16).toUpper().rightJustified(8, '0'));
    return out;
}
