#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>

#include "model/measurement_records.h"

// A byte array holding N records back to back reads back field for field.
TEST(measurement_records, records_back_to_back_keep_their_fields)
{
    rxy_measure_info_t a{};
    a.r[0] = 1.5;
    a.timestamp = 0xFFFFFFFFFFull;
    a.status_bit = 1;
    rxy_measure_info_t b{};
    b.theta[7] = -90.0;
    b.aux_in[3] = 2.25;

    QByteArray bytes;
    bytes.append(reinterpret_cast<const char *>(&a), int(sizeof a));
    bytes.append(reinterpret_cast<const char *>(&b), int(sizeof b));
    ASSERT_EQ(bytes.size(), 890);

    // timestamp at byte 436 and status at 444, little-endian
    EXPECT_EQ(quint8(bytes[436]), 0xFF);
    EXPECT_EQ(quint8(bytes[440]), 0xFF);
    EXPECT_EQ(quint8(bytes[441]), 0x00);
    EXPECT_EQ(quint8(bytes[444]), 1);

    rxy_measure_info_t back{};
    std::memcpy(&back, bytes.constData() + 445, sizeof back);
    EXPECT_EQ(double(back.theta[7]), -90.0); // copy: packed fields cannot bind to references
    EXPECT_EQ(double(back.aux_in[3]), 2.25);
}
