#pragma once

// A QVector of records, built by appending. QVector's list constructor
// copies the records (445 bytes each for demodulator records) with one
// memcpy that GCC's -O3 analysis takes to land in Qt's 24-byte shared empty
// block, and warns (-Wstringop-overflow); appending into reserved room
// gives it nothing to misread.

#include <QVector>

#include <initializer_list>

template <typename record_type>
QVector<record_type> record_vector(std::initializer_list<record_type> records)
{
    QVector<record_type> out;
    out.reserve(int(records.size()));
    for (const record_type &record : records)
        out.append(record);
    return out;
}
