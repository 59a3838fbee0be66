#pragma once

#include <fftw3.h>

#include <map>
#include <mutex>
#include <utility>

// Process-wide FFTW plans, one per (length, kind), made once and kept.
//
// FFTW's planner is not thread-safe, so every plan is made (and, at exit,
// destroyed) under one mutex; executing a plan with fftw_execute_dft_r2c /
// fftw_execute_dft on other arrays is thread-safe. The plans are made on
// arrays from fftw_malloc, so callers must pass arrays from fftw_malloc too
// (same alignment): out-of-place ones, except for real_forward_in_place,
// which transforms an array of 2 (n/2 + 1) doubles where it is.
// Releases memory from fftw_malloc (for std::unique_ptr).
struct fftw_free_deleter {
    void operator()(void *p) const { fftw_free(p); }
};

class fftw_plan_cache {
public:
    enum class transform_kind { real_forward, complex_forward, real_forward_in_place };

    static fftw_plan_cache &instance();

    // The plan of an n-point transform; null when n < 1 or FFTW cannot plan it.
    fftw_plan plan(int n, transform_kind kind);

    fftw_plan_cache(const fftw_plan_cache &) = delete;
    fftw_plan_cache &operator=(const fftw_plan_cache &) = delete;

private:
    fftw_plan_cache() = default;
    ~fftw_plan_cache();

    static fftw_plan make_plan(int n, transform_kind kind);

    std::mutex planner_lock;
    std::map<std::pair<int, transform_kind>, fftw_plan> plans;
};
