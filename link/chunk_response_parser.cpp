#include "link/chunk_response_parser.h"

#include "link/data_base_save_load_manager.h"

#include "model/app_log.h"
#include "model/heap_give_back.h"

#include <QDebug>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

namespace {

constexpr char record_end[] = "0\r\n\r\n";
constexpr qsizetype record_end_bytes = 5;
constexpr char status_success[] = "success\r";
constexpr char status_fail[] = "fail\r";

constexpr std::array<int8_t, 256> make_hex_table()
{
    std::array<int8_t, 256> table{};
    for (auto &v : table)
        v = -1;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = int8_t(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        table[c] = int8_t(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] = int8_t(c - 'A' + 10);
    return table;
}
constexpr std::array<int8_t, 256> hex_table = make_hex_table();

bool starts_with(const char *data, qsizetype size, const char *text, qsizetype text_size)
{
    return size >= text_size && std::memcmp(data, text, size_t(text_size)) == 0;
}

// Header at the front of [data, data + size): its length, or -1.
qint64 header_length(const char *data, qsizetype size)
{
    if (size < chunk_response_parser::header_bytes || data[8] != '\r' || data[9] != '\n')
        return -1;
    qint64 length = 0;
    for (int i = 0; i < 8; ++i) {
        const int digit = hex_table[uint8_t(data[i])];
        if (digit < 0)
            return -1;
        length = (length << 4) | digit;
    }
    return length <= chunk_response_parser::max_chunk_length ? length : -1;
}

// First header at a position >= from, or -1. Every header has its LF at
// offset 9, so only the LF bytes need a closer look.
qsizetype find_header(const char *data, qsizetype size, qsizetype from)
{
    qsizetype lf = from + 9;
    while (lf < size) {
        const void *hit = std::memchr(data + lf, '\n', size_t(size - lf));
        if (!hit)
            return -1;
        lf = static_cast<const char *>(hit) - data;
        if (header_length(data + lf - 9, size - (lf - 9)) >= 0)
            return lf - 9;
        ++lf;
    }
    return -1;
}

// A status line at `at`, where one can stand: after the end of a record or
// of another status line, or at the front.
bool status_line_at(const char *data, qsizetype size, qsizetype at)
{
    if (at > 0 && data[at - 1] != '\n' && data[at - 1] != '\r')
        return false;
    return starts_with(data + at, size - at, status_success, sizeof status_success - 1)
        || starts_with(data + at, size - at, status_fail, sizeof status_fail - 1);
}

// First place >= from where a record or a status line can start, or -1:
// damaged bytes are given up up to the next one, so no status line goes
// with them.
qsizetype find_resync(const char *data, qsizetype size, qsizetype from)
{
    const qsizetype header = find_header(data, size, from);
    const qsizetype end = header < 0 ? size : header;
    for (qsizetype at = from; at < end; ++at) {
        const void *hit = std::memchr(data + at, '\r', size_t(end - at));
        if (!hit)
            break;
        // The CR ends a status line that starts 7 ("success") or 4 ("fail") bytes before.
        const qsizetype cr = static_cast<const char *>(hit) - data;
        for (const qsizetype start : {cr - 7, cr - 4}) {
            if (start >= from && status_line_at(data, size, start))
                return start;
        }
        at = cr;
    }
    return header;
}

// Decimal unsigned text of 32 bits; anything else reads as 0.
quint32 decimal_value(const char *data, qsizetype size)
{
    if (size == 0 || size > 10)
        return 0;
    quint64 value = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned digit = unsigned(uint8_t(data[i])) - '0';
        if (digit > 9)
            return 0;
        value = value * 10 + digit;
    }
    return value <= 0xFFFFFFFFu ? quint32(value) : 0;
}

// A payload of one or more whole units and nothing else.
bool whole_units(qint32 length, qint32 unit)
{
    return length > 0 && length % unit == 0;
}

qint64 steady_clock_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qsizetype text_length(const char *data, qint32 size)
{
    const void *nul = std::memchr(data, '\0', size_t(size));
    return nul ? static_cast<const char *>(nul) - data : size;
}

} // namespace

chunk_response_parser::chunk_response_parser()
    : clock_ms(steady_clock_ms)
{
    reset_lists();
}

void chunk_response_parser::set_clock_for_tests(std::function<qint64()> clock)
{
    clock_ms = std::move(clock);
}

bool chunk_response_parser::is_chunk_header(const QByteArray &buffer, qsizetype position)
{
    if (position < 0 || position >= buffer.size())
        return false;
    return header_length(buffer.constData() + position, buffer.size() - position) >= 0;
}

chunk_parse_result chunk_response_parser::read_chunk(const char *data, qsizetype size, qsizetype room,
                                                     chunk_view &chunk, qsizetype &used)
{
    if (size < header_bytes)
        return chunk_incomplete;
    const qint64 length = header_length(data, size);
    // A length that cannot fit in what is left of the largest record is damaged.
    if (length < 0 || length + header_bytes + 2 > room)
        return chunk_bad_header;
    if (size < length + header_bytes + 2)
        return chunk_incomplete;
    if (data[length + 10] != '\r' || data[length + 11] != '\n') {
        qDebug() << "chunk length fail" << length;
        log_error(QStringLiteral("chunk length fail %1").arg(length));
        return chunk_no_entries;
    }
    chunk = {data + header_bytes, qint32(length)};
    used = length + header_bytes + 2;
    return chunk_ok;
}

// Reads one record from the front without consuming anything; on chunk_ok
// `used` is its byte count and record_chunks holds views into `data`.
chunk_parse_result chunk_response_parser::read_record(const char *data, qsizetype size,
                                                      qsizetype &used, qsizetype &failed_at)
{
    record_chunks.clear();
    qsizetype offset = 0;
    for (;;) {
        if (starts_with(data + offset, size - offset, record_end, record_end_bytes)) {
            if (record_chunks.empty())
                return chunk_no_entries;
            used = offset + record_end_bytes;
            return chunk_ok;
        }
        chunk_view chunk{};
        qsizetype chunk_bytes = 0;
        const chunk_parse_result result =
            read_chunk(data + offset, size - offset, max_record_bytes - offset, chunk, chunk_bytes);
        if (result != chunk_ok) {
            failed_at = offset;
            return result;
        }
        record_chunks.push_back(chunk);
        offset += chunk_bytes;
    }
}

// The cutting loop. Works on an offset into the buffer and removes the
// consumed bytes once at the end, so the cost stays linear in the bytes.
template <typename Sink>
int chunk_response_parser::cut_stream(QByteArray &buffer, Sink &&on_record)
{
    const char *const data = buffer.constData();
    const qsizetype size = buffer.size();
    note_pass(size, clock_ms());
    qsizetype pos = 0;
    int result = 0;
    while (pos < size) {
        const char *front = data + pos;
        qsizetype rest = size - pos;
        // A status line stands where the instrument took a command line, in
        // order with its records.
        if (starts_with(front, rest, status_success, sizeof status_success - 1)) {
            pos += sizeof status_success - 1;
            take_status_line(true);
            foreign_bytes = 0;
            continue;
        }
        if (starts_with(front, rest, status_fail, sizeof status_fail - 1)) {
            pos += sizeof status_fail - 1;
            take_status_line(false);
            foreign_bytes = 0;
            continue;
        }
        if (header_length(front, rest) < 0) {
            const qsizetype header = rest < 2 ? -1 : find_resync(front, rest, 1);
            if (header < 0) {
                // Keep a tail that may still grow into a header, for as long
                // as a record may take to come.
                const qsizetype keep = stream_stalled() ? 0 : qMin<qsizetype>(rest, header_bytes - 1);
                if (keep < rest) {
                    pos = size - keep;
                    result = 1;
                    give_up_foreign_bytes(rest - keep);
                }
                break;
            }
            pos += header;
            result = 1;
            give_up_foreign_bytes(header);
            front = data + pos;
            rest = size - pos;
        }
        qsizetype used = 0;
        qsizetype failed_at = 0;
        chunk_parse_result record = read_record(front, rest, used, failed_at);
        qsizetype next = -1;
        if (record == chunk_incomplete) {
            next = record_after_damaged_length(front, rest, failed_at);
            if (next >= 0)
                record = chunk_bad_header;
            else if (!stream_stalled())
                break;
        }
        if (record == chunk_ok) {
            // A record that holds none of what its kind chunk says (a kind
            // digit damaged, or after foreign bytes too few to hold a
            // record, the next chunk of one whose kind chunk was given up)
            // is the console's own loss, never read as another kind. Its
            // bytes held no status line, so the ledger's count stands.
            if (!on_record()) {
                break_spacing();
                result = 1;
            }
            foreign_bytes = 0;
            pos += used;
            continue;
        }
        // A failed record, or one given up: the loss is logged and the bytes
        // are dropped up to the next header. A damaged length is skipped
        // itself, or the search would take it for a header again.
        qDebug() << "chunk analysis fail" << rest << "error:" << int(record);
        log_error(QStringLiteral("chunk analysis fail %1 error: %2").arg(rest).arg(int(record)));
        if (next < 0) {
            const bool damaged_length =
                record == chunk_incomplete
                || (record == chunk_bad_header && header_length(front + failed_at, rest - failed_at) >= 0);
            const qsizetype skip_from = damaged_length ? failed_at + 1 : 1;
            next = find_resync(front, rest, skip_from);
            if (next < 0)
                next = skip_from;
        }
        pos += next;
        result = 1;
        note_break();
    }
    buffer.remove(0, int(pos));
    carried_bytes = buffer.size();
    return result;
}

void chunk_response_parser::note_pass(qsizetype size, qint64 now)
{
    // Bytes came when the buffer grew; a buffer that lost bytes the parser
    // did not take was emptied by its owner, and what it holds came since.
    if (last_pass_ms < 0 || size != carried_bytes)
        silent_ms = 0;
    else
        silent_ms += qBound<qint64>(0, now - last_pass_ms, max_pass_gap_ms);
    last_pass_ms = now;
}

qsizetype chunk_response_parser::record_after_damaged_length(const char *front, qsizetype rest,
                                                             qsizetype chunk_at)
{
    // A chunk's own line end, then the record end: a record closed here.
    static constexpr char closed[] = "\r\n0\r\n\r\n";
    constexpr qsizetype closed_bytes = sizeof closed - 1;
    qsizetype at = chunk_at + header_bytes;
    while (at < rest) {
        const void *hit = std::memchr(front + at, '\r', size_t(rest - at));
        if (!hit)
            return -1;
        at = static_cast<const char *>(hit) - front;
        const qsizetype after = at + closed_bytes;
        // Only a record end that the next record or a status line follows
        // counts, so a payload that merely holds these bytes is not given up.
        if (starts_with(front + at, rest - at, closed, closed_bytes)
            && (header_length(front + after, rest - after) >= 0
                || starts_with(front + after, rest - after, status_success, sizeof status_success - 1)
                || starts_with(front + after, rest - after, status_fail, sizeof status_fail - 1)))
            return after;
        ++at;
    }
    return -1;
}

// Foreign bytes in front of a record (a noisy line) too few to hold one
// hid no record where a whole record follows them: the spacing runs on
// across them. They may still have hidden a status line, which the ledger
// is told.
void chunk_response_parser::give_up_foreign_bytes(qsizetype count)
{
    const bool held_none = foreign_bytes + count < min_frames_record_bytes;
    foreign_bytes += count;
    if (!held_none) {
        note_break();
        return;
    }
    if (lines)
        lines->bytes_lost();
}

std::optional<quint32> chunk_response_parser::kind_held(int frame_variant) const
{
    const chunk_view &kind_chunk = record_chunks.front();
    if (kind_chunk.length != 1)
        return std::nullopt;
    const quint32 kind = quint32(uint8_t(kind_chunk.data[0])) - '0';
    bool held = false;
    switch (kind) {
    case 0:
        held = record_chunks.size() >= 2 && whole_units(record_chunks[1].length, frame_bytes_of(frame_variant));
        break;
    case 1:
        held = record_chunks.size() >= 2 && whole_units(record_chunks[1].length, 8);
        break;
    case 2:
        held = record_chunks.size() >= 4;
        break;
    default:
        break;
    }
    return held ? std::optional<quint32>(kind) : std::nullopt;
}

void chunk_response_parser::restart_stream()
{
    foreign_bytes = 0;
    last_pass_ms = -1;
    silent_ms = 0;
    carried_bytes = 0;
}

int chunk_response_parser::parse_and_sort(QByteArray &buffer, int frame_variant)
{
    return cut_stream(buffer, [this, frame_variant] {
        const std::optional<quint32> kind = kind_held(frame_variant);
        if (kind)
            sort_record(*kind, frame_variant);
        return kind.has_value();
    });
}

int chunk_response_parser::parse_stream(QByteArray &buffer, QVector<response_record_t> &records)
{
    return cut_stream(buffer, [this, &records] {
        response_record_t record;
        record.chunks.reserve(int(record_chunks.size()));
        for (const chunk_view &view : record_chunks) {
            response_chunk_t chunk;
            chunk.length = view.length;
            chunk.payload = QByteArray(view.data, view.length);
            record.chunks.append(chunk);
        }
        records.append(record);
        return true;
    });
}

void chunk_response_parser::sort_record(quint32 kind, int frame_variant)
{
    switch (kind) {
    case 0:
        sort_frames(record_chunks[1], frame_variant);
        break;
    case 1:
        sort_adc_words(record_chunks[1]);
        break;
    default:
        sort_named_record();
        break;
    }
}

void chunk_response_parser::sort_frames(const chunk_view &chunk, int frame_variant)
{
    if (frame_variant < 0 || frame_variant > 2)
        return;
    const qint32 frame_size = frame_variant == 0 ? frame_128_bytes : frame_160_bytes;
    std::vector<char> &frames = frame_variant == 0 ? frames_128 : frames_160;
    const qint32 whole = chunk.length / frame_size * frame_size;
    frames.insert(frames.end(), chunk.data, chunk.data + whole);
}

void chunk_response_parser::sort_adc_words(const chunk_view &chunk)
{
    const size_t count = size_t(chunk.length / 8);
    const size_t old_size = adc_words.size();
    adc_words.resize(old_size + count);
    qFromLittleEndian<quint64>(chunk.data, qsizetype(count), adc_words.data() + old_size);
}

void chunk_response_parser::sort_named_record()
{
    const chunk_view &name_chunk = record_chunks[1];
    const chunk_view &number_chunk = record_chunks[2];
    const chunk_view &body = record_chunks[3];
    const QString name = QString::fromLatin1(name_chunk.data, int(text_length(name_chunk.data, name_chunk.length)));
    const auto number = qint16(quint16(decimal_value(number_chunk.data, number_chunk.length)));
    const quint64 taken = lines ? lines->lines_taken() : 0;
    if (name == QLatin1String("mult-config")) {
        config_packets.append({name, number, QByteArray(body.data, body.length),
                               lines ? lines->connection_parsed() : 0, ++blocks_parsed, taken});
        mark_blocks(blocks_parsed);
        if (const std::optional<quint32> divider =
                data_base_save_load_manager::reported_rate_divider(config_packets.constLast().payload))
            note_break(stream_break::report, divider);
    } else if (name == QLatin1String("RALL")) {
        const QString text = QString::fromUtf8(body.data, int(text_length(body.data, body.length)));
        const command_ledger::answer_place place = lines ? lines->answer_came() : command_ledger::answer_place{};
        rall_packets.append({name, number, text, place.through, place.proven});
        if (place.count_whole)
            answers_to_prove.push_back(rall_packets.size() - 1);
    }
}

// Where the ledger cannot pair a status line for sure, it may be that of
// any line waiting that restarted the records or changed what they measure:
// the spacing starts afresh and the records are divided here, on the safe
// side, where one of those does so. A refused command alone changes
// nothing.
void chunk_response_parser::take_status_line(bool success)
{
    const command_ledger::pairing paired = lines ? lines->status_line(success) : unknown_pairing(success);
    if (paired.count_exact)
        prove_answers();
    if (!paired.sure) {
        if (switches_records(paired.doubt))
            note_break(stream_break::command, paired.doubt.record_divider, paired.doubt.records_on, false);
        if (paired.doubt.changes_record_measure)
            mark_anew(paired.doubt.kind_inputs);
        return;
    }
    if (!paired.line)
        return;
    // A refused line of several commands may have taken the others: a rate,
    // a switch or an input's kind among them may be in force from here.
    const command_ledger::line_effects &effects = paired.line->effects;
    const bool may_have_acted = success || effects.status_commands > 1;
    if (switches_records(effects) && may_have_acted)
        note_break(stream_break::command, effects.record_divider, effects.records_on, success);
    if (effects.changes_record_measure && may_have_acted)
        mark_anew(effects.kind_inputs);
}

bool chunk_response_parser::switches_records(const command_ledger::line_effects &effects)
{
    return effects.restarts_records || effects.records_on.has_value();
}

// The count is exact here: the ledger knows the answers it proves, each the
// first line's that waited to ask one, so they came before any line after
// the lines they show taken.
void chunk_response_parser::prove_answers()
{
    for (const qsizetype index : answers_to_prove) {
        if (index >= rall_packets.size())
            continue;
        rall_packet_struct_info &answer = rall_packets[index];
        if (lines->answer_line(answer.lines_taken) == answer.lines_taken + 1)
            answer.lines_sure = true;
    }
    answers_to_prove.clear();
}

// Without a ledger a status line may be any line's.
command_ledger::pairing chunk_response_parser::unknown_pairing(bool success)
{
    command_ledger::pairing paired{std::nullopt, success, false, {}};
    paired.doubt.restarts_records = true;
    paired.doubt.records_on = true;
    paired.doubt.changes_record_measure = true;
    paired.doubt.kind_inputs = ~0;
    return paired;
}

void chunk_response_parser::lost_status_lines(const std::vector<bool> &success)
{
    for (const bool each : success)
        take_status_line(each);
}

std::optional<bool> chunk_response_parser::status_line_start(const QByteArray &bytes)
{
    const auto cut_short = [&bytes](const char *line, size_t length) {
        return !bytes.isEmpty() && size_t(bytes.size()) < length
            && std::memcmp(bytes.constData(), line, size_t(bytes.size())) == 0;
    };
    if (cut_short(status_success, sizeof status_success - 1))
        return true;
    if (cut_short(status_fail, sizeof status_fail - 1))
        return false;
    return std::nullopt;
}

std::vector<bool> chunk_response_parser::status_lines_in(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    std::vector<bool> found;
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    const auto followed = [&](qsizetype end) {
        return end >= size || header_length(data + end, size - end) >= 0 || status_line_at(data, size, end)
            || size - end < qsizetype(sizeof status_success - 1);
    };
    for (qsizetype at = std::max<qsizetype>(from, 1); at < std::min(to, size); ++at) {
        if (!status_line_at(data, size, at))
            continue;
        const bool success = data[at] == 's';
        const qsizetype end = at + qsizetype(success ? sizeof status_success : sizeof status_fail) - 1;
        if (!followed(end))
            continue;
        found.push_back(success);
        at = end - 1;
    }
    return found;
}

void chunk_response_parser::mark_anew(int raw_inputs)
{
    const size_t listed = frame_bytes_listed();
    if (!marks.empty() && marks.back().kind == stream_mark::anew && marks.back().frames == listed
        && marks.back().adc_words == adc_words.size()) {
        marks.back().raw_inputs |= raw_inputs;
        return;
    }
    stream_mark mark;
    mark.frames = listed;
    mark.adc_words = adc_words.size();
    mark.kind = stream_mark::anew;
    mark.raw_inputs = raw_inputs;
    marks.push_back(mark);
}

void chunk_response_parser::mark_blocks(quint64 blocks_before)
{
    stream_mark mark;
    mark.frames = frame_bytes_listed();
    mark.adc_words = adc_words.size();
    mark.kind = stream_mark::blocks;
    mark.blocks_before = blocks_before;
    marks.push_back(mark);
}

void chunk_response_parser::restart_connection()
{
    blocks_parsed = 0;
    mark_blocks(0);
}

std::vector<chunk_response_parser::stream_mark> chunk_response_parser::stream_marks(int frame_variant) const
{
    const size_t frame_size = frame_variant == 0 ? frame_128_bytes : frame_160_bytes;
    std::vector<stream_mark> in_frames = marks;
    for (stream_mark &mark : in_frames)
        mark.frames /= frame_size;
    return in_frames;
}

void chunk_response_parser::clear_marks()
{
    marks.clear();
    marks_base_blocks = blocks_parsed;
}

const std::vector<char> &chunk_response_parser::frame_bytes(int frame_variant) const
{
    return frame_variant == 0 ? frames_128 : frames_160;
}

// A pass after a backlog holds far more frames than the steady stream: the
// room they took goes once a pass needs much less.
void chunk_response_parser::clear_frames(int frame_variant)
{
    std::vector<char> &frames = frame_variant == 0 ? frames_128 : frames_160;
    heap_give_back::shrink_after_backlog(frames, frames.size());
    frames.clear();
    breaks.clear();
}

void chunk_response_parser::note_break(stream_break kind, std::optional<quint32> divider,
                                       std::optional<bool> records_on, bool surely)
{
    if (kind == stream_break::lost_bytes && lines)
        lines->bytes_lost();
    break_spacing(kind, divider, records_on, surely);
}

void chunk_response_parser::break_spacing(stream_break kind, std::optional<quint32> divider,
                                          std::optional<bool> records_on, bool surely)
{
    const size_t listed = frame_bytes_listed();
    const bool repeated = !breaks.empty() && breaks.back().frame_bytes == listed
        && kind == stream_break::lost_bytes && breaks.back().at.kind == kind;
    if (!repeated)
        breaks.push_back({listed, {0, kind, divider, records_on, surely}});
}

std::vector<chunk_response_parser::frame_break> chunk_response_parser::frame_breaks(int frame_variant) const
{
    const size_t frame_size = frame_variant == 0 ? frame_128_bytes : frame_160_bytes;
    std::vector<frame_break> frame_breaks;
    frame_breaks.reserve(breaks.size());
    for (const byte_break &each : breaks) {
        frame_breaks.push_back(each.at);
        frame_breaks.back().frames = each.frame_bytes / frame_size;
    }
    return frame_breaks;
}

bool chunk_response_parser::frames_empty(int frame_variant) const
{
    return frame_bytes(frame_variant).empty();
}

std::vector<quint64> chunk_response_parser::take_adc_words()
{
    std::vector<quint64> words(adc_words);
    adc_words.clear();
    return words;
}

void chunk_response_parser::take_adc_words(std::vector<quint64> &words)
{
    words.swap(adc_words);
    adc_words.clear();
    heap_give_back::shrink_after_backlog(words, words.size());
    heap_give_back::shrink_after_backlog(adc_words, words.size());
}

QVector<config_data_struct::config_packet_struct_info> chunk_response_parser::take_config_packets()
{
    QVector<config_data_struct::config_packet_struct_info> packets = config_packets;
    config_packets.clear();
    config_packets.reserve(100);
    return packets;
}

QVector<rall_packet_struct_info> chunk_response_parser::take_rall_packets()
{
    QVector<rall_packet_struct_info> packets = rall_packets;
    rall_packets.clear();
    answers_to_prove.clear();
    return packets;
}

void chunk_response_parser::reset_lists()
{
    frames_128.clear();
    frames_160.clear();
    breaks.clear();
    adc_words.clear();
    config_packets.clear();
    clear_marks();
    frames_128.reserve(50000 * size_t(frame_128_bytes));
    frames_160.reserve(50000 * size_t(frame_160_bytes));
    adc_words.reserve(102400);
    config_packets.reserve(100);
}

quint64 chunk_response_parser::read_first_word(const QByteArray &bytes)
{
    return bytes_to_value<quint64>(bytes);
}

template <typename T>
T chunk_response_parser::bytes_to_value(const QByteArray &bytes)
{
    if (bytes.size() < qsizetype(sizeof(T)))
        return T(0);
    return qFromLittleEndian<T>(bytes.constData());
}

template quint16 chunk_response_parser::bytes_to_value<quint16>(const QByteArray &);
template quint32 chunk_response_parser::bytes_to_value<quint32>(const QByteArray &);
template quint64 chunk_response_parser::bytes_to_value<quint64>(const QByteArray &);
template float chunk_response_parser::bytes_to_value<float>(const QByteArray &);
template double chunk_response_parser::bytes_to_value<double>(const QByteArray &);
