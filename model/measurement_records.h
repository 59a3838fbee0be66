#pragma once

// The three fixed-layout measurement records. They cross threads, batches and
// recorder queues as raw bytes, so every layout is packed, little-endian and
// fixed to the byte.

#include <QMetaType>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#pragma pack(push, 1)

// One demodulator sample.
struct rxy_measure_info_t {
    double r[8];
    double x[8];
    double y[8];
    double theta[8];    // degrees, -180..180
    double x_noise[8];
    double y_noise[8];
    double osc_freq[2]; // Hz
    uint16_t osc_flag[2];
    double aux_in[4];
    uint64_t timestamp; // DDS clock ticks, 40 bits used
    uint8_t status_bit;
};

// One raw input sample: scope channels 1 and 2 of one instant (six-demodulator
// models carry one sample in `first` and 0 in `second`).
struct scope_measure_info_t {
    double first;
    double second;
};

// One sweep point parsed from a "RALL" answer line.
struct sweep_measure_info_t {
    double r[8];
    double x[8];
    double y[8];
    double theta[8];
    double x_noise[8];
    double y_noise[8];
    double osc_freq[2];
    double aux_in[4];
    uint64_t timestamp;
};

#pragma pack(pop)

static_assert(sizeof(rxy_measure_info_t) == 445, "demodulator record is 445 bytes");
static_assert(offsetof(rxy_measure_info_t, x) == 64);
static_assert(offsetof(rxy_measure_info_t, y) == 128);
static_assert(offsetof(rxy_measure_info_t, theta) == 192);
static_assert(offsetof(rxy_measure_info_t, x_noise) == 256);
static_assert(offsetof(rxy_measure_info_t, y_noise) == 320);
static_assert(offsetof(rxy_measure_info_t, osc_freq) == 384);
static_assert(offsetof(rxy_measure_info_t, osc_flag) == 400);
static_assert(offsetof(rxy_measure_info_t, aux_in) == 404);
static_assert(offsetof(rxy_measure_info_t, timestamp) == 436);
static_assert(offsetof(rxy_measure_info_t, status_bit) == 444);

static_assert(sizeof(scope_measure_info_t) == 16, "raw sample is 16 bytes");

static_assert(sizeof(sweep_measure_info_t) == 440, "sweep point is 440 bytes");
static_assert(offsetof(sweep_measure_info_t, osc_freq) == 384);
static_assert(offsetof(sweep_measure_info_t, aux_in) == 400);
static_assert(offsetof(sweep_measure_info_t, timestamp) == 432);

// A "RALL" answer line that could not be read. It still answers its query,
// as a lost point, so it travels as a point with every value NaN, which no
// line read gives (a field that cannot be read reads as 0).
inline sweep_measure_info_t unreadable_sweep_point()
{
    sweep_measure_info_t point{};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 8; ++i) {
        point.r[i] = point.x[i] = point.y[i] = point.theta[i] = nan;
        point.x_noise[i] = point.y_noise[i] = nan;
    }
    point.osc_freq[0] = point.osc_freq[1] = nan;
    for (int i = 0; i < 4; ++i)
        point.aux_in[i] = nan;
    return point;
}

inline bool is_unreadable_sweep_point(const sweep_measure_info_t &point)
{
    return std::isnan(point.r[0]) && std::isnan(point.osc_freq[0]);
}

// A demodulator record travels by value in queued signals ("rxy_measure_info_t").
Q_DECLARE_METATYPE(rxy_measure_info_t)
