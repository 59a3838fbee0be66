#include "tools/plotter/plotter_graph_envelope.h"

#include "toolkit/chart_series.h"
#include "toolkit/qcustomplot_header.h"

#include <cmath>

double plotter_graph_envelope::bucket_width(double shown_s, int pixels, double step_s, int points)
{
    if (!std::isfinite(shown_s) || !(shown_s > 0) || pixels <= 0 || !(step_s > 0) ||
        points <= min_points_per_bucket * buckets_per_pixel * pixels)
        return 0.0;
    const double target = shown_s / (double(buckets_per_pixel) * pixels);
    if (!(target >= min_points_per_bucket * step_s))
        return 0.0;
    double width = step_s;
    while (width * 2 <= target)
        width *= 2;
    return width;
}

bool plotter_graph_envelope::follows(quint64 series_revision, double bucket_width) const
{
    return width > 0 && width == bucket_width && revision == series_revision && !buckets.empty();
}

void plotter_graph_envelope::rebuild(const chart_series &series, double bucket_width)
{
    reset();
    width = bucket_width;
    const double *keys = series.keys.constData();
    const double *values = series.values.constData();
    for (int i = 0; i < series.keys.size(); ++i)
        take(keys[i], values[i]);
    revision = series.revision;
}

void plotter_graph_envelope::update(const QVector<double> &keys, const QVector<double> &values,
                                    const chart_series &series)
{
    for (int i = 0; i < keys.size() && i < values.size(); ++i)
        take(keys.at(i), values.at(i));
    trim(series);
    revision = series.revision;
}

void plotter_graph_envelope::reset()
{
    width = 0.0;
    buckets.clear();
    revision = 0;
}

void plotter_graph_envelope::plot(QCPGraph *graph) const
{
    if (!graph || buckets.empty())
        return;
    const double newest = buckets.back().last.key;
    QVector<QCPGraphData> points;
    points.reserve(int(buckets.size()) * 4);
    // A point that stands for several roles (first and lowest, say) goes once.
    const auto put = [&points, newest](const point &p) {
        if (!points.isEmpty() && points.constLast().key == p.key - newest && points.constLast().value == p.value)
            return;
        points.append(QCPGraphData(p.key - newest, p.value));
    };
    for (const bucket &b : buckets) {
        const bool low_first = b.low.key <= b.high.key;
        put(b.first);
        put(low_first ? b.low : b.high);
        put(low_first ? b.high : b.low);
        put(b.last);
    }
    graph->data()->set(points, true);
}

qint64 plotter_graph_envelope::index_of(double key) const
{
    return qint64(std::floor(key / width));
}

void plotter_graph_envelope::take(double key, double value)
{
    const point p{key, value};
    const qint64 index = index_of(key);
    if (buckets.empty() || buckets.back().index != index)
        buckets.push_back({index, p, p, p, p});
    else
        widen(p, buckets.back());
}

void plotter_graph_envelope::widen(const point &p, bucket &b)
{
    b.last = p;
    if (p.value < b.low.value)
        b.low = p;
    if (p.value > b.high.value)
        b.high = p;
}

// Buckets wholly before the series' oldest point go; a bucket the trim cut
// through is made again from the points the series still holds of it.
void plotter_graph_envelope::trim(const chart_series &series)
{
    if (series.keys.isEmpty()) {
        buckets.clear();
        return;
    }
    const double oldest = series.keys.first();
    while (!buckets.empty() && buckets.front().last.key < oldest)
        buckets.pop_front();
    if (buckets.empty() || !(buckets.front().first.key < oldest))
        return;
    bucket &cut = buckets.front();
    const point first{oldest, series.values.first()};
    cut.first = cut.low = cut.high = cut.last = first;
    for (int i = 1; i < series.keys.size() && index_of(series.keys.at(i)) == cut.index; ++i)
        widen({series.keys.at(i), series.values.at(i)}, cut);
}
