// The simulated instrument's device under test and what its demodulators
// make of the signal: answers a test can check a sweep or a modulation
// read-out against.

#include "tests/sim/sim_device_under_test.h"
#include "tests/sim/sim_signal_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
const double root_half = std::sqrt(0.5);

double phase_deg(std::complex<double> z)
{
    return std::arg(z) * 180.0 / pi;
}

TEST(sim_device_under_test, resonator_passes_its_centre_and_half_the_power_at_its_band_edges)
{
    // Half-power points of f0 = 1000 Hz, Q = 10: f0 (sqrt(1 + 1/400) -+ 1/20).
    const struct {
        double centre, q, frequency, magnitude, phase;
    } cases[] = {
        {1000, 10, 1000, 1, 0},
        {1000, 10, 951.249219725039, root_half, 45},
        {1000, 10, 1051.249219725039, root_half, -45},
        {5000, 5, 5000, 1, 0},
        {5000, 5, 4524.937810560445, root_half, 45},
        {5000, 5, 5524.937810560445, root_half, -45},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frequency);
        const sim_device_under_test device({sim_device_under_test::kind::resonator, c.centre, c.q});
        const std::complex<double> h = device.response(c.frequency);
        EXPECT_NEAR(std::abs(h), c.magnitude, 1e-9);
        EXPECT_NEAR(phase_deg(h), c.phase, 1e-6);
    }
}

TEST(sim_device_under_test, phase_leads_below_the_centre_and_lags_above_and_a_wire_passes_all)
{
    const sim_device_under_test resonator({sim_device_under_test::kind::resonator, 1000, 10});
    EXPECT_GT(phase_deg(resonator.response(10)), 89);
    EXPECT_LT(phase_deg(resonator.response(100000)), -89);
    EXPECT_LT(std::abs(resonator.response(10)), 0.01);
    const sim_device_under_test wire({sim_device_under_test::kind::flat, 1000, 10});
    for (double f : {10.0, 1000.0, 1e6})
        EXPECT_EQ(wire.response(f), std::complex<double>(1.0));
}

class sim_signal_model_test : public ::testing::Test {
protected:
    sim_signal_model_test() : state(sim_instrument_state::counts_t{}, 1e8, 1e8) {}

    sim_demod_snapshot reading(bool load_50_ohm = false, bool nonlinear = false)
    {
        sim_signal_options options;
        options.noise_v = 0;
        options.device = {sim_device_under_test::kind::resonator, 5000, 5, nonlinear};
        options.load_50_ohm = load_50_ohm;
        sim_signal_model model(options);
        return model.demodulate(state, 0);
    }

    void apply(std::initializer_list<const char *> commands)
    {
        for (const char *c : commands)
            ASSERT_TRUE(state.apply_command(QString::fromLatin1(c))) << c;
    }

    sim_instrument_state state;
};

// Sine output 1 at 0.2 V peak through the resonator (5 kHz, Q 5), read by
// demodulator 1: R is the response times the level in rms, theta the
// response's phase less the demodulator's own phase. A harmonic is there
// only when the device is nonlinear: harmonic 2 at -40 dBc.
TEST_F(sim_signal_model_test, demodulators_read_the_output_through_the_resonator)
{
    const double level_rms = 0.2 * root_half;
    const struct {
        const char *name;
        std::vector<const char *> commands;
        bool load_50_ohm;
        bool nonlinear;
        double r, theta;
    } cases[] = {
        {"at the centre", {"FREQ1,5000"}, false, false, level_rms, 0},
        {"50 ohm halves", {"FREQ1,5000"}, true, false, level_rms / 2, 0},
        {"own phase", {"FREQ1,5000", "PHAS1,30"}, false, false, level_rms, -30},
        {"upper band edge", {"FREQ1,5524.937810560445"}, false, false, level_rms * root_half, -45},
        {"lower band edge", {"FREQ1,4524.937810560445"}, false, false, level_rms * root_half, 45},
        {"nonlinear device, at the centre", {"FREQ1,5000"}, false, true, level_rms, 0},
        {"harmonic 2 of half the centre, clean", {"FREQ1,2500", "HARM1,2"}, false, false, 0, 0},
        {"harmonic 2 of half the centre, nonlinear", {"FREQ1,2500", "HARM1,2"}, false, true, level_rms / 100, 0},
        {"output off", {"FREQ1,5000", "SIGO1,0"}, false, false, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        state.reset();
        apply({"SIGO1,1", "SLVL1,0.2"});
        for (const char *command : c.commands)
            apply({command});
        const sim_demod_snapshot s = reading(c.load_50_ohm, c.nonlinear);
        EXPECT_NEAR(s.r[0], c.r, 1e-9);
        // What leaks from lines far off the reference turns a weak reading more.
        if (c.r > 0) {
            EXPECT_NEAR(s.theta[0], c.theta, 1e-6 * level_rms / c.r);
        }
    }
}

// Auto phase off the centre turns the reading onto X: the demodulator's
// phase takes the resonator's -45 degrees at the upper band edge.
TEST_F(sim_signal_model_test, auto_phase_turns_the_resonators_phase_onto_x)
{
    sim_signal_options options;
    options.noise_v = 0;
    options.device = {sim_device_under_test::kind::resonator, 5000, 5};
    sim_signal_model model(options);
    state.input_phase_deg = [&](int demod) { return model.input_phase_deg(state, demod); };
    apply({"SIGO1,1", "SLVL1,0.2", "FREQ1,5524.937810560445", "PHAS1,10", "APHS1"});
    EXPECT_NEAR(state.demods[0].phase_deg, -45, 1e-6);
    const sim_demod_snapshot s = model.demodulate(state, 0);
    EXPECT_NEAR(s.theta[0], 0, 1e-6);
    EXPECT_NEAR(s.x[0], 0.2 * root_half * root_half, 1e-9);
}

// AM at depth 0.5 and FM with a modulation index of 0.5 on a 5 kHz carrier,
// modulated at 100 Hz from oscillator 2: demodulators on the carrier and on
// each side band (manual references) read the known line levels, shaped by
// the resonator.
TEST_F(sim_signal_model_test, side_band_demodulators_read_the_modulation)
{
    const sim_device_under_test device({sim_device_under_test::kind::resonator, 5000, 5});
    const double level_rms = 0.2 * root_half;
    const double am_side = level_rms * 0.25;
    const double fm_carrier = level_rms * std::cyl_bessel_j(0.0, 0.5);
    const double fm_side = level_rms * std::cyl_bessel_j(1.0, 0.5);
    const struct {
        const char *mode;
        std::vector<const char *> commands;
        double lower, carrier, upper;
    } cases[] = {
        {"AM", {"SMOD1,1", "AMSR1,1", "AMDP1,0.5"}, am_side, level_rms, am_side},
        {"FM", {"SMOD1,2", "FMSR1,1", "FMDV1,50"}, fm_side, fm_carrier, fm_side},
        {"off", {"SMOD1,0"}, 0, level_rms, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        state.reset();
        apply({"SIGO1,1", "SLVL1,0.2", "FREQ1,5000", "FREQ2,100"});
        // Demodulators 1 to 3 on the lower side band, the carrier, the upper
        // one, with filters narrow enough that the neighbouring lines 100 Hz
        // away do not leak through.
        apply({"DMOD1,2", "DMFR1,4900", "DMOD3,2", "DMFR3,5100", "OFLT1,0.1", "OFLT2,0.1", "OFLT3,0.1"});
        for (const char *command : c.commands)
            apply({command});
        const sim_demod_snapshot s = reading();
        EXPECT_NEAR(s.r[0], c.lower * std::abs(device.response(4900)), 1e-6);
        EXPECT_NEAR(s.r[1], c.carrier, 1e-6);
        EXPECT_NEAR(s.r[2], c.upper * std::abs(device.response(5100)), 1e-6);
    }
}

// The raw samples carry the same signal in time: mixed with oscillator 1
// over whole periods they give the fundamental's amplitude and phase at the
// resonator's upper band edge.
TEST_F(sim_signal_model_test, raw_samples_carry_the_output_through_the_resonator)
{
    const double f = 5524.937810560445;
    apply({"SIGO1,1", "SLVL1,0.2", "FREQ1,5524.937810560445"});
    sim_signal_options options;
    options.noise_v = 0;
    options.device = {sim_device_under_test::kind::resonator, 5000, 5};
    sim_signal_model model(options);
    const std::vector<sim_spectral_line> lines = model.input_lines(state);
    const int n = 4000; // ten periods, 400 samples each
    std::complex<double> mixed[2];
    for (int i = 0; i < n; ++i) {
        const double t = 10.0 / f * i / n;
        const std::complex<double> reference = std::polar(2.0 / n, -2 * pi * f * t);
        for (int channel : {0, 1})
            mixed[channel] += model.sample(lines, t, channel) * reference;
    }
    // A sin(wt + p) mixed so gives -jA exp(jp); channel 2, A cos(wt + p), gives A exp(jp).
    const std::complex<double> fundamentals[2] = {mixed[0] * std::complex<double>(0.0, 1.0), mixed[1]};
    for (std::complex<double> fundamental : fundamentals) {
        EXPECT_NEAR(std::abs(fundamental), 0.2 * root_half, 1e-6);
        EXPECT_NEAR(phase_deg(fundamental), -45, 1e-4);
    }
}

// What the scope and the FFT see of one output: a clean sine, harmonics 2
// to 8 at -80 dBc or below; through the nonlinear device, harmonics 2 to 4
// at -40, -60 and -80 dBc before the resonator shapes them.
TEST_F(sim_signal_model_test, outputs_are_clean_and_only_a_nonlinear_device_adds_harmonics)
{
    const double f = 1000.0;
    apply({"SIGO1,1", "SLVL1,0.5", "FREQ1,1000"});
    for (const bool nonlinear : {false, true}) {
        SCOPED_TRACE(nonlinear ? "nonlinear" : "clean");
        sim_signal_options options;
        options.noise_v = 0;
        options.device = {sim_device_under_test::kind::resonator, 5000, 5, nonlinear};
        sim_signal_model model(options);
        const sim_device_under_test device(options.device);
        const std::vector<sim_spectral_line> lines = model.input_lines(state);
        // Amplitude at n f from samples over ten whole periods of f.
        const int samples = 8000;
        std::complex<double> mixed[9];
        for (int i = 0; i < samples; ++i) {
            const double t = 10.0 / f * i / samples;
            const double v = model.sample(lines, t, 0);
            for (int n = 1; n <= 8; ++n)
                mixed[n] += v * std::polar(2.0 / samples, -2 * pi * n * f * t);
        }
        const double fundamental = std::abs(mixed[1]);
        EXPECT_NEAR(fundamental, 0.5 * std::abs(device.response(f)), 1e-9);
        for (int n = 2; n <= 8; ++n) {
            SCOPED_TRACE(n);
            const double dbc = 20 * std::log10(std::max(std::abs(mixed[n]), 1e-300) / fundamental);
            const double expected = n <= 4 && nonlinear
                                        ? -20.0 * n + 20 * std::log10(std::abs(device.response(n * f)) /
                                                                      std::abs(device.response(f)))
                                        : -80.0;
            if (n <= 4 && nonlinear)
                EXPECT_NEAR(dbc, expected, 0.01);
            else
                EXPECT_LE(dbc, expected);
        }
    }
}

} // namespace
