/*
 * Finds or derives a window while one mutex is held, so derive must not call get on the same
 * cache: std::mutex is not recursive.
 */
#include "model/window_coefficient_cache.h"

QVector<double> window_coefficient_cache::get(unsigned N, int window,
                                              const std::function<QVector<double>()> &derive)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto key = std::make_pair(N, window);
    const auto found = windows.find(key);
    if (found != windows.end())
        return found->second;
    return windows.emplace(key, derive()).first->second;
}
