#pragma once

// The device wired between the sine outputs and the signal inputs: either a
// plain wire (the fixed test signal of the flat model does not use it) or a
// second-order band-pass resonator with a known centre frequency and Q, so
// that a frequency sweep has a peak and a width that tests can check. On
// request its input stage is weakly nonlinear, so that a demodulator set to
// a harmonic of a clean output has something to measure.

#include <complex>

class sim_device_under_test {
public:
    enum class kind { flat, resonator };

    struct options {
        kind type = kind::resonator;
        double centre_hz = 5000.0;
        double q = 5.0;
        bool nonlinear = false;
    };

    // Harmonics 2 to this of each line reach the resonator when nonlinear.
    static constexpr int distortion_harmonics = 4;

    explicit sim_device_under_test(const options& o) : options_(o) {}

    kind type() const { return options_.type; }
    // Output over input at `frequency_hz`: 1 at the centre, phase +90 degrees
    // far below it and -90 degrees far above; 1 everywhere for a wire.
    std::complex<double> response(double frequency_hz) const;
    // Harmonic n of a line at the input stage over that line, in amplitude
    // (its phase turns n times as fast): 10^-n, so -40, -60 and -80 dBc for
    // harmonics 2 to 4 when nonlinear; 0 otherwise.
    double distortion(int n) const;

private:
    options options_;
};
