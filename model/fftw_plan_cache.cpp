/*
 * Hands out shared FFTW plans by length and kind: plan looks one up or has make_plan build it, and
 * the destructor destroys them at exit. The cache owns the plans it stores, so callers execute
 * them but must not destroy them.
 */
#include "model/fftw_plan_cache.h"

fftw_plan_cache &fftw_plan_cache::instance()
{
    static fftw_plan_cache cache;
    return cache;
}

fftw_plan_cache::~fftw_plan_cache()
{
    std::lock_guard<std::mutex> guard(planner_lock);
    for (auto &entry : plans)
        fftw_destroy_plan(entry.second);
}

fftw_plan fftw_plan_cache::plan(int n, transform_kind kind)
{
    if (n < 1)
        return nullptr;
    // The lock spans lookup, planning and insertion, so two threads asking for the same key get
    // one plan.
    std::lock_guard<std::mutex> guard(planner_lock);
    const auto key = std::make_pair(n, kind);
    const auto found = plans.find(key);
    if (found != plans.end())
        return found->second;
    // A failed plan is returned as null but not stored, so a later call tries again.
    fftw_plan made = make_plan(n, kind);
    if (made)
        plans.emplace(key, made);
    return made;
}

// FFTW_ESTIMATE does not touch the arrays, so they only lend their alignment.
fftw_plan fftw_plan_cache::make_plan(int n, transform_kind kind)
{
    fftw_plan made = nullptr;
    if (kind == transform_kind::real_forward_in_place) {
        // An n-point real transform gives n/2 + 1 complex results of two doubles each: n = 8 needs
        // 10 doubles, two more than the input fills.
        double *data = fftw_alloc_real(2 * (size_t(n) / 2 + 1));
        if (data)
            made = fftw_plan_dft_r2c_1d(n, data, reinterpret_cast<fftw_complex *>(data), FFTW_ESTIMATE);
        fftw_free(data);
    } else if (kind == transform_kind::real_forward) {
        double *in = fftw_alloc_real(size_t(n));
        fftw_complex *out = fftw_alloc_complex(size_t(n / 2 + 1));
        if (in && out)
            made = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
        fftw_free(in);
        fftw_free(out);
    } else {
        fftw_complex *in = fftw_alloc_complex(size_t(n));
        fftw_complex *out = fftw_alloc_complex(size_t(n));
        if (in && out)
            made = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
        fftw_free(in);
        fftw_free(out);
    }
    return made;
}
