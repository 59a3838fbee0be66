/*
 * Draws measurement records from the lists the parser cuts out of the stream, with layouts picked
 * by the model row that configure() looks up. Demodulator frames are decoded and then filtered by
 * time stamp; the filter walks frames and stream breaks side by side and feeds both to the record
 * spacing. A pass may come in parts, so the frame position, the break list and the seen stamps
 * live in members until end_time_stamp_pass() closes it. Raw samples, sweep answers and
 * configuration packets take shorter paths, each from its own parser list.
 */
#include "link/analysis_packet_manager.h"

#include "model/app_log.h"

#include <QStringList>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// A little-endian IEEE double of a frame.
double read_double(const char *p)
{
    // The eight bytes are put into host order as an integer and then copied bit for bit, so the
    // host's byte order does not matter and the frame needs no alignment.
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A decimal number of a "RALL" line; Qt also reads "inf" and "nan", which
// are none and, like any unreadable field, give 0.
double field_value(const QString &field)
{
    bool ok = false;
    const double v = field.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

analysis_packet_manager::analysis_packet_manager() = default;

void analysis_packet_manager::configure()
{
    // The copy comes first: the model row is looked up by its name, and reset_time_stamps() hands
    // its clock to the spacing.
    description = instrument_description_copy(instrument_description_instance());
    model = &instrument_model_of(description.model);
    reset_time_stamps();
}

bool analysis_packet_manager::six_demodulator_family() const
{
    // A count of six also selects four samples per ADC word and the sweep line with a single noise
    // pair.
    return model->demodulator_count == 6;
}

int analysis_packet_manager::frame_variant() const
{
    return model->frame_variant;
}

int analysis_packet_manager::parse_packets(QByteArray &buffer)
{
    if (buffer.isEmpty())
        return 0;
    return parser.parse_and_sort(buffer, frame_variant());
}

void analysis_packet_manager::decode_frame(const char *frame, rxy_measure_info_t &record) const
{
    // Each demodulator takes 16 bytes, and three 8-byte words follow. With six demodulators the
    // words start at byte 96 and end at 120 of 128; with eight they start at 128 and end at 152 of
    // 160.
    const int demodulators = demodulator_count();
    for (int j = 0; j < demodulators; ++j) {
        const double x = read_double(frame + 16 * j);
        const double y = read_double(frame + 16 * j + 8);
        record.x[j] = x;
        record.y[j] = y;
        // R and theta are not in the frame, so they are computed from x and y.
        record.r[j] = lock_in_math::magnitude(x, y);
        record.theta[j] = lock_in_math::phase_degrees(x, y);
    }
    const char *words = frame + 16 * demodulators;
    const uint64_t osc1 = qFromLittleEndian<quint64>(words);
    const uint64_t osc2 = qFromLittleEndian<quint64>(words + 8);
    const uint64_t status = qFromLittleEndian<quint64>(words + 16);
    // An oscillator word yields both a frequency, scaled with the DDS clock, and a flag; the
    // status word likewise yields the time stamp and the status bit.
    record.osc_freq[0] = lock_in_math::raw_to_value(osc1, description.dds_clock);
    record.osc_freq[1] = lock_in_math::raw_to_value(osc2, description.dds_clock);
    record.osc_flag[0] = uint16_t(lock_in_math::raw_flag_bit50(osc1));
    record.osc_flag[1] = uint16_t(lock_in_math::raw_flag_bit50(osc2));
    record.timestamp = lock_in_math::raw_clock_count(status);
    record.status_bit = uint8_t(lock_in_math::raw_sign_bit(status));
}

size_t analysis_packet_manager::frame_bytes() const
{
    // Must match the variant the parser sorted by, because the pending count and the decode
    // offsets both rest on this size.
    return frame_variant() == 0 ? chunk_response_parser::frame_128_bytes : chunk_response_parser::frame_160_bytes;
}

size_t analysis_packet_manager::xy_frames_pending() const
{
    // Whole frames only: 480 bytes at 160 each give 3.
    return parser.frame_bytes(frame_variant()).size() / frame_bytes();
}

bool analysis_packet_manager::decode_xy_packets(std::vector<rxy_measure_info_t> &out)
{
    const size_t old_size = out.size();
    const size_t count = xy_frames_pending();
    // Records already in `out` stay in front and count toward the result, so the answer can be
    // true with no frame pending.
    out.resize(old_size + count);
    decode_xy_frames(0, count, out.data() + old_size);
    clear_xy_frames();
    return !out.empty();
}

void analysis_packet_manager::decode_xy_frames(size_t first, size_t count, rxy_measure_info_t *out) const
{
    if (count == 0)
        return;
    // The caller keeps first + count within xy_frames_pending() and provides room for count
    // records. With 128-byte frames, a part with first = 100 starts at byte 12800.
    const size_t frame_size = frame_bytes();
    const char *frames = parser.frame_bytes(frame_variant()).data() + first * frame_size;
    for (size_t i = 0; i < count; ++i) {
        // Starts from zeros because decode_frame() fills only the demodulators the model has; the
        // other slots would otherwise keep what `out` held before.
        rxy_measure_info_t record{};
        decode_frame(frames + i * frame_size, record);
        out[i] = record;
    }
}

void analysis_packet_manager::clear_xy_frames()
{
    parser.clear_frames(frame_variant());
}

int analysis_packet_manager::filter_time_stamps(std::vector<rxy_measure_info_t> &records)
{
    // The filter moves the kept records to the front, and the resize cuts off the leftovers behind
    // them.
    records.resize(filter_time_stamps(records.data(), records.size()));
    return int(records.size());
}

size_t analysis_packet_manager::filter_time_stamps(rxy_measure_info_t *records, size_t count)
{
    // A whole pass in one part, closed at once so that the next call starts at frame 0 with its
    // own breaks.
    const size_t kept = keep_new_time_stamps(records, count);
    end_time_stamp_pass();
    return kept;
}

size_t analysis_packet_manager::keep_new_time_stamps(rxy_measure_info_t *records, size_t count)
{
    int32_t divider = 0;
    store.get_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
    // The record period implied by the stored settings, given to the spacing with every new stamp.
    const double stored_period = lock_in_math::reciprocal(
        lock_in_math::divider_to_rate(uint32_t(divider), description.dma_xy_clock.value));

    // The breaks are fetched at the first frame of a pass, so later parts go on in the same list
    // and next_break keeps its meaning.
    if (pass_frame == 0)
        pass_breaks = parser.frame_breaks(frame_variant());
    size_t kept = 0;
    // pass_frame advances for dropped records too, since break positions count frames as they
    // arrived, not records kept.
    for (size_t i = 0; i < count; ++i, ++pass_frame) {
        // A break with frames = 3 is followed before the record at index 3 is judged, and several
        // breaks at one place are followed in list order.
        for (; next_break < pass_breaks.size() && pass_breaks[next_break].frames <= pass_frame; ++next_break)
            follow_break(pass_breaks[next_break]);
        const uint64_t key = records[i].timestamp;
        if (seen_time_stamps.contains(key))
            continue;
        // The spacing also sees the stamp that follows. The last record of a part has none to
        // show, even if another part comes, hence the null pointer.
        const uint64_t next = i + 1 < count ? uint64_t(records[i + 1].timestamp) : 0;
        spacing.arrive(key, i + 1 < count ? &next : nullptr, stored_period);
        seen_time_stamps.insert(key);
        // Packing in place is possible because kept never passes i: stamps 10, 10, 20 leave 10,
        // 20, with the third record moved to index 1.
        if (kept != i)
            records[kept] = records[i];
        ++kept;
    }
    return kept;
}

record_spacing::records analysis_packet_manager::take_instrument_dropped_records()
{
    return spacing.take_missing();
}

// The instrument acts on a command line where its status line stands, in
// order with its records, and reports its settings where its configuration
// blocks stand: the spacing follows both there. Bytes discarded here
// leave the spacing across them in doubt.
void analysis_packet_manager::follow_break(const chunk_response_parser::frame_break &at)
{
    using kind = chunk_response_parser::stream_break;
    // Lost bytes bring no setting to follow, so the divider is not looked at.
    if (at.kind == kind::lost_bytes) {
        spacing.bytes_lost();
        return;
    }
    const double period_s = at.divider ? lock_in_math::reciprocal(lock_in_math::divider_to_rate(
                                             *at.divider, description.dma_xy_clock.value))
                                       : 0.0;
    // A break without a divider, or whose divider gives no finite period, is passed on with a
    // period of 0.
    const double valid_s = std::isfinite(period_s) ? period_s : 0.0;
    if (at.kind == kind::report)
        spacing.report(valid_s);
    else
        spacing.command_taken(valid_s, at.records_on, at.surely);
}

// The seen set holds the time stamps of at most two consecutive passes.
void analysis_packet_manager::end_time_stamp_pass()
{
    // A break after the last frame holds for the next one to come.
    for (; next_break < pass_breaks.size(); ++next_break)
        follow_break(pass_breaks[next_break]);
    // These three are reset together: a new break list is fetched only while pass_frame is 0, and
    // next_break is an index into that list.
    pass_frame = 0;
    pass_breaks.clear();
    next_break = 0;
    // Passes go in pairs counted from the last reset: the second is checked against the stamps of
    // the first, then the set is emptied, which bounds its growth.
    if (++filter_cycle >= 2) {
        seen_time_stamps.clear();
        filter_cycle = 0;
    }
}

void analysis_packet_manager::follow_breaks_alone()
{
    // This goes around pass_breaks and next_break, so it suits only a pass that
    // keep_new_time_stamps() has not begun; otherwise the same breaks could be followed twice.
    for (const chunk_response_parser::frame_break &at : parser.frame_breaks(frame_variant()))
        follow_break(at);
    parser.clear_frames(frame_variant());
}

void analysis_packet_manager::apply_reference_frequency(std::vector<rxy_measure_info_t> &records)
{
    apply_reference_frequency(records.data(), records.size());
}

void analysis_packet_manager::apply_reference_frequency(rxy_measure_info_t *records, size_t count)
{
    for (int n = 0; n < 2; ++n) {
        int32_t mode = 0;
        store.get_lock_in_parameter(&mode, cfg_lock_in_ref_mode, n, 0);
        // Mode 0 leaves the frequency decoded from the frames. Any other mode puts the stored one,
        // read once per oscillator, into all the given records.
        if (mode == 0)
            continue;
        double frequency = 0;
        store.get_lock_in_parameter(&frequency, cfg_lock_in_ref_int_freq, n, 0);
        for (size_t i = 0; i < count; ++i)
            records[i].osc_freq[n] = frequency;
    }
}

int analysis_packet_manager::scope_source(int slot) const
{
    int32_t source = 0;
    store.get_oscilloscope_parameter(&source, cfg_scope_source, slot);
    return source;
}

bool analysis_packet_manager::decode_adc_packets(std::vector<scope_measure_info_t> &out)
{
    QVector<int> types;
    bool pair_mode = false;
    if (six_demodulator_family()) {
        // The source in slot 0 decides all four encodings: source 0 gives 0, 0, 0, 0 and any other
        // gives 1, 1, 1, 1.
        types.fill(scope_source(0) != 0 ? 1 : 0, 4);
    } else {
        pair_mode = true;
        for (int slot = 0; slot < 2; ++slot) {
            const int source = scope_source(slot);
            // Here each slot has its own encoding, so sources 1 and 5 give 2 and 1.
            types.append(source == 0 || source == 1 ? 2 : 1);
        }
    }
    if (!parser.adc_words_empty()) {
        parser.take_adc_words(adc_words);
        convert_adc_words(adc_words, out, types, pair_mode);
    }
    return !out.empty();
}

bool analysis_packet_manager::convert_adc_words(const std::vector<quint64> &words,
                                                std::vector<scope_measure_info_t> &out,
                                                const QVector<int> &channel_types, bool pair_mode)
{
    // Reserves an upper bound up front: a word becomes one two-channel sample in pair mode, or
    // four samples with a second value of 0 in quad mode.
    out.reserve(out.size() + words.size() * (pair_mode ? 2 : 4));
    for (const quint64 word : words) {
        if (pair_mode) {
            const Eigen::Vector2d v = lock_in_math::decode_adc_pair(word, channel_types);
            out.push_back({v[0], v[1]});
        } else {
            const Eigen::Vector4d v = lock_in_math::decode_adc_quad(word, channel_types);
            for (int k = 0; k < 4; ++k)
                out.push_back({v[k], 0.0});
        }
    }
    return !out.empty();
}

double analysis_packet_manager::input_scale_factor(int source) const
{
    // A source whose listed name contains "Ref" has a fixed factor and needs no stored scale. The
    // range test must come before the name is indexed.
    const QStringList &trigger_sources = description.scope.trigger_source;
    if (source >= 0 && source < trigger_sources.size()
        && trigger_sources[source].contains(QLatin1String("Ref")))
        return 0.2;
    // The stored scale divides, so a scale of 10 gives a factor of 0.1.
    double scale = 0;
    store.get_lock_in_parameter(&scale, cfg_lock_in_input_scale, 0, source);
    // Before the first configuration block the scale is still 0: take it as 1.
    return 1.0 / (scale != 0.0 ? scale : 1.0);
}

void analysis_packet_manager::scale_adc_samples(std::vector<scope_measure_info_t> &samples)
{
    // Quad samples use only their first value, so one channel is enough there. Scaling is done in
    // place, so a sample must pass through here only once.
    const int channels = six_demodulator_family() ? 1 : 2;
    for (int channel = 0; channel < channels; ++channel) {
        const int source = scope_source(channel);
        if (source > 1)
            break;
        const double factor = input_scale_factor(source);
        for (scope_measure_info_t &sample : samples) {
            if (channel == 0)
                sample.first *= factor;
            else
                sample.second *= factor;
        }
    }
}

bool analysis_packet_manager::decode_sweep_packets(std::vector<sweep_measure_info_t> &out,
                                                   QVector<quint64> *lines_taken, QVector<bool> *sure)
{
    if (parser.rall_packets_empty())
        return false;
    // An answer that cannot be read still answers its query: the sweeper
    // pairs answers with queries by their order.
    for (const rall_packet_struct_info &packet : parser.take_rall_packets()) {
        sweep_measure_info_t point{};
        if (!parse_sweep_line(packet.text, point)) {
            log_warn(QStringLiteral("RALL answer %1 unreadable: %2 fields")
                         .arg(packet.number)
                         .arg(packet.text.count(QLatin1Char(',')) + 1));
            point = unreadable_sweep_point();
        }
        // Each answer adds one entry to every list given, readable or not, so lists that start out
        // equally long stay aligned by index.
        out.push_back(point);
        if (lines_taken)
            lines_taken->append(packet.lines_taken);
        if (sure)
            sure->append(packet.lines_sure);
    }
    return true;
}

// Line layout: X, Y, R, Theta per demodulator; X and Y noise per noise pair;
// two oscillator frequencies; four AUX inputs; the time stamp.
bool analysis_packet_manager::parse_sweep_line(const QString &text, sweep_measure_info_t &point) const
{
    // Empty fields are kept by the split, so the later ones hold their positions and an empty one
    // reads as 0.
    const QStringList fields = text.split(QLatin1Char(','));
    const bool six = six_demodulator_family();
    // The counts follow from the layout: 8 x 4 + 2 x 2 + 2 + 4 + 1 = 43 and 6 x 4 + 2 + 2 + 4 + 1
    // = 33. They also keep every index below in range.
    if (fields.size() != 43 && !(six && fields.size() == 33))
        return false;
    const int demodulators = six ? 6 : 8;
    const int noise_pairs = six ? 1 : 2;
    int f = 0;
    for (int j = 0; j < demodulators; ++j) {
        point.x[j] = field_value(fields[f++]);
        point.y[j] = field_value(fields[f++]);
        point.r[j] = field_value(fields[f++]);
        point.theta[j] = field_value(fields[f++]);
    }
    for (int m = 0; m < noise_pairs; ++m) {
        // The pairs go to slots 0 and 4; the slots between keep the caller's values, which are
        // zeros from decode_sweep_packets().
        point.x_noise[4 * m] = field_value(fields[f++]);
        point.y_noise[4 * m] = field_value(fields[f++]);
    }
    for (int n = 0; n < 2; ++n)
        point.osc_freq[n] = field_value(fields[f++]);
    for (int a = 0; a < 4; ++a)
        point.aux_in[a] = field_value(fields[f++]);
    bool ok = false;
    // Read as an integer because a double holds whole numbers exactly only up to 2^53. An
    // unreadable stamp becomes 0 and the point still counts as read.
    const quint64 stamp = fields[f].toULongLong(&ok);
    point.timestamp = ok ? stamp : 0;
    return true;
}

bool analysis_packet_manager::collect_config_packets(QVector<config_data_struct::config_packet_struct_info> &out)
{
    if (parser.config_packets_empty())
        return false;
    // Appended, so packets the caller already holds stay in front.
    out += parser.take_config_packets();
    return true;
}

void analysis_packet_manager::reset_time_stamps()
{
    // A pass left open is abandoned as well, and the next two passes share a fresh set.
    filter_cycle = 0;
    pass_frame = 0;
    pass_breaks.clear();
    next_break = 0;
    seen_time_stamps.clear();
    spacing.reset(description.dds_clock);
}
