#pragma once

#include <QVector>

#include <functional>
#include <map>
#include <mutex>
#include <utility>

// Derived windows kept per (length, window index): deriving a window parses
// up to 65536 table lines, which the spectrum ticks would otherwise repeat
// several times a second. Safe to use from several threads.
class window_coefficient_cache {
public:
    // The cached window of (N, window); on first use it is made by derive
    // (under the cache's lock, so each window is derived once).
    QVector<double> get(unsigned N, int window, const std::function<QVector<double>()> &derive);

private:
    std::mutex lock;
    std::map<std::pair<unsigned, int>, QVector<double>> windows;
};
