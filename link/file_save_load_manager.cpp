#include "link/file_save_load_manager.h"

#include "model/app_log.h"

#include <QDebug>
#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <cmath>

#include "model/instrument_model_table.h"

namespace {

uint64_t double_bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The biased binary exponent field of a finite double: 0 for subnormals.
int binary_exponent_of(double value)
{
    return int((double_bits(value) >> 52) & 0x7ff);
}

// magnitude * 10^exponent rounded to the nearest integer, exactly as the
// double's exact decimal expansion rounds: the double is m * 2^q with m an
// integer, so the product m * 10^exponent * 2^q is formed in 128-bit
// integers with nothing lost. False where that does not fit (exponent
// outside 0..19, a result of 2^63 and more, a value below 2^-66) and on an
// exact tie, which the general conversion settles.
bool round_scaled(double magnitude, int exponent, uint64_t &rounded)
{
    if (exponent < 0 || exponent > 19)
        return false;
    const int stored_exponent = binary_exponent_of(magnitude);
    if (stored_exponent == 0) // subnormal
        return false;
    const uint64_t mantissa = (double_bits(magnitude) & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int shift = stored_exponent - 1075; // magnitude = mantissa * 2^shift
    static constexpr uint64_t powers[20] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u,
                                            100000000u, 1000000000u, 10000000000u, 100000000000u,
                                            1000000000000u, 10000000000000u, 100000000000000u,
                                            1000000000000000u, 10000000000000000u, 100000000000000000u,
                                            1000000000000000000u, 10000000000000000000u};
    const uint64_t power = powers[exponent];
    const unsigned __int128 product = (unsigned __int128)mantissa * power;
    if (shift >= 0) {
        if (shift >= 64 || (product >> (127 - shift)) != 0)
            return false;
        const unsigned __int128 whole = product << shift;
        if (whole >> 63)
            return false;
        rounded = uint64_t(whole);
        return true;
    }
    if (-shift >= 120)
        return false;
    const unsigned __int128 whole = product >> -shift;
    const unsigned __int128 rest = product - (whole << -shift);
    const unsigned __int128 half = (unsigned __int128)1 << (-shift - 1);
    if (rest == half || (whole >> 63))
        return false;
    rounded = uint64_t(whole) + (rest > half ? 1 : 0);
    return true;
}

// "00" to "99": two digits per division halve the chain of divisions.
constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// Writes `count` digits of `number`, zero-padded, and returns their end.
char *put_digits(char *at, uint64_t number, int count)
{
    int i = count;
    for (; i >= 2; i -= 2) {
        std::memcpy(at + i - 2, digit_pairs + 2 * (number % 100), 2);
        number /= 100;
    }
    if (i == 1)
        at[0] = char('0' + number % 10);
    return at + count;
}

// "d.ddddddddde+XX" for a finite value; false where round_scaled is unsure.
// Recorders write 35 of these per row: this is several times faster than
// the general conversion, which remains for the cases left.
bool put_scientific_9(double value, char *text, char *&end)
{
    const double magnitude = std::fabs(value);
    // An estimate from the binary exponent (log10 2 = 0.30103), one off at most.
    int exponent = int(std::floor((binary_exponent_of(magnitude) - 1023) * 0.30102999566398120));
    uint64_t digits = 0;
    // log10 may be one off near a power of ten: the rounded digits tell.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!round_scaled(magnitude, 9 - exponent, digits))
            return false;
        if (digits >= 10000000000u)
            ++exponent;
        else if (digits < 1000000000u)
            --exponent;
        else
            break;
    }
    if (digits < 1000000000u || digits >= 10000000000u || std::abs(exponent) > 99)
        return false;
    char *at = text;
    if (value < 0)
        *at++ = '-';
    *at++ = char('0' + digits / 1000000000u);
    *at++ = '.';
    at = put_digits(at, digits % 1000000000u, 9);
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    end = put_digits(at, uint64_t(std::abs(exponent)), 2);
    return true;
}

// "i.fffffffff" for a finite value below 1e9 in magnitude.
bool put_fixed_9(double value, char *text, char *&end)
{
    const double magnitude = std::fabs(value);
    uint64_t scaled = 0;
    if (!(magnitude < 1e9) || !round_scaled(magnitude, 9, scaled))
        return false;
    char *at = text;
    if (value < 0)
        *at++ = '-';
    const uint64_t whole = scaled / 1000000000u;
    char integer[10];
    char *integer_end = std::to_chars(integer, integer + sizeof integer, whole).ptr;
    for (const char *digit = integer; digit < integer_end; ++digit)
        *at++ = *digit;
    *at++ = '.';
    end = put_digits(at, scaled % 1000000000u, 9);
    return true;
}

// Numbers are written exactly as QString::number(value, 'e', 9),
// QString::number(value, 'f', 9) and QString::number(value, 'g', 15) write
// them, without the detour through QString: Qt writes every NaN as "nan"
// and negative zero as zero.
// The longest fixed form of a double: 309 integer digits, sign, point, 9
// decimals; with its "," the most room one field can take.
constexpr int longest_field = 330;

template <std::chars_format format, int precision = 9>
char *put_number(char *text, double value)
{
    if (std::isnan(value)) {
        std::memcpy(text, "nan", 3);
        return text + 3;
    }
    if (value == 0.0)
        value = 0.0;
    char *end = nullptr;
    bool written = false;
    if constexpr (precision == 9 && format == std::chars_format::scientific)
        written = value != 0.0 && std::isfinite(value) && put_scientific_9(value, text, end);
    else if constexpr (precision == 9 && format == std::chars_format::fixed)
        written = std::isfinite(value) && put_fixed_9(value, text, end);
    if (!written)
        end = std::to_chars(text, text + longest_field - 1, value, format, precision).ptr;
    return end;
}

// Writes the rows straight into the manager's buffer: room for the longest
// possible row is made before each row, so that no field checks for room.
class row_writer {
public:
    // All the room the buffer has is written in; finish() cuts it to the rows.
    explicit row_writer(QByteArray &rows)
        : rows(rows)
    {
        rows.resize(rows.capacity());
    }

    void start_row(int fields)
    {
        const int needed = used + fields * longest_field;
        if (rows.size() < needed) {
            rows.resize(needed); // grows the capacity by a share, not to the byte
            rows.resize(rows.capacity());
        }
        at = rows.data() + used;
    }
    void e9(double value) { end_field(put_number<std::chars_format::scientific>(at, value)); }
    void f9(double value) { end_field(put_number<std::chars_format::fixed>(at, value)); }
    // Noise densities lie far below 1e-9: nine fixed decimals would write 0.
    void g15(double value) { end_field(put_number<std::chars_format::general, 15>(at, value)); }
    // R, X, Y and theta of each of the first `demodulators` of a lock-in
    // record or sweep point.
    template <typename record_type>
    void demodulator_groups(const record_type &record, int demodulators)
    {
        for (int j = 0; j < demodulators; ++j) {
            e9(record.r[j]);
            e9(record.x[j]);
            e9(record.y[j]);
            f9(record.theta[j]);
        }
    }
    void count(uint64_t value) { end_field(std::to_chars(at, at + longest_field - 1, value).ptr); }
    void empty_fields(int fields)
    {
        std::memset(at, ',', std::size_t(fields));
        at += fields;
    }
    // Replaces the trailing "," of the last field by the line end.
    void end_row()
    {
        at[-1] = '\n';
        used = int(at - rows.data());
    }
    // Cuts the buffer to the rows written.
    void finish() { rows.resize(used); }
    // The rows handed on, the next row goes to the buffer's start again.
    void restart()
    {
        used = 0;
        rows.resize(rows.capacity());
    }
    int size() const { return used; }

private:
    void end_field(char *end)
    {
        *end = ',';
        at = end + 1;
    }

    QByteArray &rows;
    char *at = nullptr;
    int used = 0;
};

// A row of demodulator groups is about 16 characters per field.
constexpr int characters_per_field = 17;

// The first tick of the series whose first sample came first; the 40-bit
// counter may wrap between them, so the shorter way round decides.
bool earliest_first_tick(const lock_in_math::series_list &series, uint64_t &tick)
{
    bool found = false;
    for (const plotter_series_points &one : series) {
        if (one.isEmpty())
            continue;
        const double first = double(one.first().first);
        if (!found || lock_in_math::clock_delta_ticks(first, double(tick)) <
                          lock_in_math::clock_delta_ticks(double(tick), first))
            tick = uint64_t(one.first().first);
        found = true;
    }
    return found;
}

} // namespace

void file_save_load_manager::refresh_description()
{
    description = instrument_description_copy(instrument_description_instance());
}

void file_save_load_manager::reset_lock_in_time_base()
{
    lock_in_started = false;
    lock_in_previous_tick = 0;
    lock_in_seconds = 0.0;
}

void file_save_load_manager::select_file(QIODevice *file, int module)
{
    if (!file)
        return;
    if (module == save_module_lock_in && file != lock_in_file) {
        lock_in_file = file;
        reset_lock_in_time_base();
    } else if (module == save_module_plotter && file != plotter_file) {
        plotter_file = file;
        plotter_origin_known = false;
        plotter_started.clear();
        plotter_previous_tick.clear();
        plotter_seconds.clear();
    }
}

void file_save_load_manager::close_file(QIODevice *file)
{
    if (!file)
        return;
    if (is_device_open(file))
        close_device(file);
    if (file == lock_in_file)
        lock_in_file = nullptr;
    if (file == plotter_file)
        plotter_file = nullptr;
}

bool file_save_load_manager::write_text(const QByteArray &text, QIODevice *file, QString *failure)
{
    if (!file || !is_device_open(file))
        return true;
    return write_bytes(text, file, failure);
}

QByteArray &file_save_load_manager::start_rows(int bytes)
{
    // Emptied by size, not clear(), which would give the memory back.
    rows.resize(0);
    if (rows.capacity() < bytes)
        rows.reserve(bytes);
    return rows;
}

const QByteArray &file_save_load_manager::format_lock_in_rows(const QVector<rxy_measure_info_t> &records)
{
    if (records.isEmpty())
        return start_rows(0);
    const double clock_hz = timestamp_clock();
    const int demodulators = lock_in_demodulator_count(description);
    const int fields = 3 + 4 * demodulators;
    row_writer writer(start_rows(records.size() * fields * characters_per_field + fields * longest_field));
    for (const rxy_measure_info_t &record : records) {
        const uint64_t tick = record.timestamp;
        if (!lock_in_started) {
            lock_in_seconds = 0.0;
            lock_in_started = true;
        } else {
            lock_in_seconds += lock_in_math::clock_delta_seconds(lock_in_previous_tick, tick, clock_hz);
        }
        lock_in_previous_tick = tick;

        writer.start_row(fields);
        writer.e9(lock_in_seconds);
        writer.demodulator_groups(record, demodulators);
        writer.f9(record.osc_freq[0]);
        writer.f9(record.osc_freq[1]);
        writer.end_row();
    }
    writer.finish();
    return rows;
}

bool file_save_load_manager::write_plotter_rows(const lock_in_math::series_list &series, QIODevice *file,
                                                QString *failure)
{
    const int graphs = series.size();
    int longest = 0;
    for (const plotter_series_points &one : series)
        longest = std::max(longest, int(one.size()));
    if (longest == 0)
        return true;
    if (plotter_started.size() < graphs) {
        plotter_started.resize(graphs);
        plotter_previous_tick.resize(graphs);
        plotter_seconds.resize(graphs);
    }
    if (!plotter_origin_known)
        plotter_origin_known = earliest_first_tick(series, plotter_origin_tick);
    const double clock_hz = timestamp_clock();

    row_writer writer(start_rows(plotter_piece_bytes + graphs * 2 * longest_field));
    for (int h = 0; h < longest; ++h) {
        writer.start_row(graphs * 2);
        for (int f = 0; f < graphs; ++f) {
            if (h < series[f].size()) {
                writer.e9(plotter_time(f, series[f][h].first, clock_hz));
                writer.e9(series[f][h].second);
            } else {
                writer.empty_fields(2);
            }
        }
        writer.end_row();
        if (writer.size() >= plotter_piece_bytes || h + 1 == longest) {
            writer.finish();
            if (!write_text(rows, file, failure))
                return false;
            writer.restart();
        }
    }
    return true;
}

double file_save_load_manager::plotter_time(int graph, qint64 tick, double clock_hz)
{
    if (!plotter_started[graph]) {
        plotter_seconds[graph] = lock_in_math::clock_delta_seconds(plotter_origin_tick, uint64_t(tick), clock_hz);
        plotter_started[graph] = true;
    } else {
        plotter_seconds[graph] +=
            lock_in_math::clock_delta_seconds(uint64_t(plotter_previous_tick[graph]), uint64_t(tick), clock_hz);
    }
    plotter_previous_tick[graph] = tick;
    return plotter_seconds[graph];
}

const QByteArray &file_save_load_manager::format_pair_rows(const QVector<scope_measure_info_t> &pairs)
{
    row_writer writer(start_rows(pairs.size() * 2 * characters_per_field + 2 * longest_field));
    for (const scope_measure_info_t &pair : pairs) {
        writer.start_row(2);
        writer.e9(pair.first);
        writer.e9(pair.second);
        writer.end_row();
    }
    writer.finish();
    return rows;
}

const QByteArray &file_save_load_manager::format_sweep_rows(const QVector<sweep_measure_info_t> &records)
{
    if (records.isEmpty())
        return start_rows(0);
    const int demodulators = sweep_demodulator_count(description);
    const int fields = 7 + 4 * demodulators;
    row_writer writer(start_rows(records.size() * fields * characters_per_field + fields * longest_field));
    for (const sweep_measure_info_t &record : records) {
        writer.start_row(fields);
        // A point the run lacks keeps its row, with no time stamp either.
        if (is_unreadable_sweep_point(record))
            writer.f9(record.r[0]);
        else
            writer.count(uint64_t(record.timestamp));
        writer.demodulator_groups(record, demodulators);
        // Noise pairs 1 and 2 of the sweep line sit in slots 1 and 5; the
        // column line names the second pair for every count but 6.
        writer.g15(record.x_noise[0]);
        writer.g15(record.y_noise[0]);
        if (demodulators != 6) {
            writer.g15(record.x_noise[4]);
            writer.g15(record.y_noise[4]);
        }
        writer.f9(record.osc_freq[0]);
        writer.f9(record.osc_freq[1]);
        writer.end_row();
    }
    writer.finish();
    return rows;
}

double file_save_load_manager::timestamp_clock()
{
    if (description.dds_clock > 0.0)
        return description.dds_clock;
    refresh_description();
    if (description.dds_clock > 0.0) {
        invalid_clock_logged = false;
        return description.dds_clock;
    }
    qWarning() << "file_save_load_manager timestamp dds_clk is invalid:" << description.dds_clock;
    // Once in the log, not with every batch.
    if (!invalid_clock_logged) {
        log_warn(QStringLiteral("measurement files: DDS clock %1 is invalid; recorded times stay 0")
                     .arg(description.dds_clock));
        invalid_clock_logged = true;
    }
    return description.dds_clock;
}

int file_save_load_manager::demodulator_count(const QString &model)
{
    return instrument_model_of(model).demodulator_count;
}

int file_save_load_manager::sweep_demodulator_count(const instrument_description &description)
{
    constexpr int point_demodulators = int(std::size(sweep_measure_info_t{}.r));
    return std::min(int(description.lock_in.demodulators.size()), point_demodulators);
}

int file_save_load_manager::lock_in_demodulator_count(const instrument_description &description)
{
    constexpr int record_demodulators = int(std::size(rxy_measure_info_t{}.r));
    return std::min(int(description.lock_in.demodulators.size()), record_demodulators);
}
