/*
 * Splits a byte stream into status lines and chunked records, and turns record payloads into
 * numbers. decode() peels elements off the front of the caller's buffer and hands whatever opens
 * with a chunk header to take_record(), which files the payload by its kind. An incomplete element
 * stays in the buffer, so the caller appends new bytes to that same buffer and calls again.
 * frames() and adc_words() read the collected payloads without consuming them.
 */
#include "tests/sim/sim_stream_decoder.h"

#include <cstring>

namespace {

bool is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// False also when fewer than ten bytes remain, so callers check the size themselves to tell a
// cut-off header from a wrong one.
bool header_at(const QByteArray& b, int pos)
{
    if (pos + 10 > b.size())
        return false;
    for (int i = 0; i < 8; ++i)
        if (!is_hex(b[pos + i]))
            return false;
    return b[pos + 8] == '\r' && b[pos + 9] == '\n';
}

} // namespace

// Builds the value from p[7] down to p[0], which makes it independent of the host's byte order.
// Eight readable bytes are required.
uint64_t sim_stream_decoder::le64(const char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | uint8_t(p[i]);
    return v;
}

double sim_stream_decoder::le_double(const char* p)
{
    const uint64_t bits = le64(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The sample is the upper 24 bits of the word; the low byte is ignored. Field 0x7FFFFF gives 3.0,
// and 0x800000 inverts to 0x7FFFFF and gives -3.0.
double sim_stream_decoder::decode_24(uint32_t half)
{
    const uint32_t field = (half >> 8) & 0xFFFFFF;
    const double step = 3.0 / 8388607.0;
    return (field & 0x800000) ? -double(field ^ 0xFFFFFF) * step : double(field) * step;
}

double sim_stream_decoder::decode_16(uint16_t field)
{
    const float step = 0.0003125f;
    return (field & 0x8000) ? -double(float(field ^ 0xFFFF) * step) : double(float(field) * step);
}

// Bit 13 is the sign: 0x3FFE inverts and masks to 1, which gives minus one step.
double sim_stream_decoder::decode_14(uint16_t field)
{
    const float step = 0.0001068115234375f;
    return (field & 0x2000) ? -double(float((field ^ 0xFFFF) & 0x3FFF) * step)
                            : double(float(field) * step);
}

void sim_stream_decoder::decode(QByteArray& buffer)
{
    while (!buffer.isEmpty()) {
        if (buffer.startsWith("success\r") || buffer.startsWith("fail\r")) {
            const int end = buffer.indexOf('\r');
            status_lines << buffer.left(end + 1);
            frames_before_status << frame_payloads.size();
            buffer.remove(0, end + 1);
            continue;
        }
        if (!header_at(buffer, 0)) {
            if (buffer.size() < 10 && (QByteArray("success\r").startsWith(buffer)
                                       || QByteArray("fail\r").startsWith(buffer)))
                return;
            // Up to nine bytes that are hex so far may be a header still arriving, so they wait
            // for more.
            bool could_be_header = buffer.size() < 10;
            for (int i = 0; i < buffer.size() && i < 8 && could_be_header; ++i)
                could_be_header = is_hex(buffer[i]);
            if (could_be_header)
                return;
            // Dropping a single byte lets the search find an element that starts at the very next
            // one.
            buffer.remove(0, 1);
            ++skipped_bytes;
            continue;
        }
        const result r = take_record(buffer);
        if (r == result::incomplete)
            return;
        // take_record() leaves the buffer untouched on a bad record. Removing one byte here
        // guarantees progress and resumes the search inside it.
        if (r == result::bad) {
            ++bad_records;
            buffer.remove(0, 1);
        }
    }
}

sim_stream_decoder::result sim_stream_decoder::take_record(QByteArray& buffer)
{
    QList<QByteArray> chunks;
    int pos = 0;
    for (;;) {
        if (buffer.size() < pos + 5)
            return result::incomplete;
        // The closing chunk has a one-digit length, so it can't be confused with a header's eight
        // digits. It counts only after at least one chunk.
        if (buffer.mid(pos, 5) == "0\r\n\r\n" && !chunks.isEmpty())
            break;
        if (buffer.size() < pos + 10)
            return result::incomplete;
        if (!header_at(buffer, pos))
            return result::bad;
        bool ok = false;
        const int length = buffer.mid(pos, 8).toInt(&ok, 16);
        if (!ok || length < 0)
            return result::bad;
        if (buffer.size() < pos + 10 + length + 2)
            return result::incomplete;
        if (buffer.mid(pos + 10 + length, 2) != "\r\n")
            return result::bad;
        chunks << buffer.mid(pos + 10, length);
        pos += 12 + length;
    }
    // Nothing is removed before the closing chunk is seen; an incomplete record is parsed again
    // from its start on the next call.
    buffer.remove(0, pos + 5);
    const QByteArray kind = chunks[0];
    if (kind == "0" && chunks.size() > 1)
        frame_payloads << chunks[1];
    else if (kind == "1" && chunks.size() > 1)
        adc_payloads << chunks[1];
    else if (kind == "2" && chunks.size() > 3)
        named_records << decoded_named_record{chunks[1], chunks[2].toInt(), chunks[3]};
    return result::ok;
}

std::vector<decoded_frame> sim_stream_decoder::frames(int demods) const
{
    // Each demodulator takes 16 bytes, x then y, and 32 bytes follow: with 8 demodulators a frame
    // is 160 bytes. Of those 32, the last 8 are not decoded. `demods` must not exceed 8, the size
    // of the arrays, and a partial frame at the payload's end is ignored.
    const int size = demods * 16 + 32;
    std::vector<decoded_frame> out;
    for (const QByteArray& payload : frame_payloads) {
        for (int off = 0; off + size <= payload.size(); off += size) {
            const char* p = payload.constData() + off;
            decoded_frame f;
            for (int j = 0; j < demods; ++j) {
                f.x[j] = le_double(p + 16 * j);
                f.y[j] = le_double(p + 16 * j + 8);
            }
            f.osc_word[0] = le64(p + 16 * demods);
            f.osc_word[1] = le64(p + 16 * demods + 8);
            f.status_word = le64(p + 16 * demods + 16);
            out.push_back(f);
        }
    }
    return out;
}

std::vector<uint64_t> sim_stream_decoder::adc_words() const
{
    std::vector<uint64_t> out;
    for (const QByteArray& payload : adc_payloads)
        for (int off = 0; off + 8 <= payload.size(); off += 8)
            out.push_back(le64(payload.constData() + off));
    return out;
}
