/*
 * Lets a long curve be drawn from summaries instead of all its points. Buckets of equal key width
 * hold their first, lowest, highest and last point; rebuild() fills them from a series, update()
 * adds new points and trims old ones, and plot() folds them into pixel columns with the newest
 * point at key 0. The series revision ties the buckets to their data, and follows() tells whether
 * they still match or a rebuild is due. Keys must arrive in ascending order, because new points go
 * to the last bucket alone.
 */
#include "tools/plotter/plotter_graph_envelope.h"

#include "toolkit/chart_series.h"
#include "toolkit/qcustomplot_header.h"

#include <algorithm>
#include <cmath>
#include <limits>

double plotter_graph_envelope::bucket_width(double shown_s, int pixels, double step_s, int points)
{
    // A result of 0 means that no envelope is worth using: too few points for the pixels, or input
    // that makes no sense. The negated comparisons catch NaN as well.
    if (!std::isfinite(shown_s) || !(shown_s > 0) || pixels <= 0 || !(step_s > 0) ||
        points <= min_points_per_bucket * buckets_per_pixel * pixels)
        return 0.0;
    const double target = shown_s / (double(buckets_per_pixel) * pixels);
    if (!(target >= min_points_per_bucket * step_s))
        return 0.0;
    // The width is the step doubled as often as the target allows: targets from 8 up to just under
    // 16 steps all give 8 steps. Small changes of the shown span therefore keep the width, and the
    // buckets need no rebuild.
    double width = step_s;
    while (width * 2 <= target)
        width *= 2;
    return width;
}

bool plotter_graph_envelope::follows(quint64 series_revision, double bucket_width) const
{
    // Exact comparison works because widths come from the same doubling of the step. The test for
    // a width above 0 rejects both a reset envelope and a request for none.
    return width > 0 && width == bucket_width && revision == series_revision && !buckets.empty();
}

void plotter_graph_envelope::rebuild(const chart_series &series, double bucket_width)
{
    // The reset clears the width, so it must come before the new one is set. take() divides by the
    // width, so the caller must pass one above 0.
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
    // The vectors hold just the new points, while the series must already contain them and have
    // lost its old ones: the trim and the revision below are taken from it. The width must have
    // been set by an earlier rebuild.
    for (int i = 0; i < keys.size() && i < values.size(); ++i)
        take(keys.at(i), values.at(i));
    trim(series);
    revision = series.revision;
}

void plotter_graph_envelope::reset()
{
    width = 0.0;
    // A scale of 0 marks that nothing has been plotted, which makes plotted_for() return false.
    plotted = {};
    plotted_extent = 0.0;
    buckets.clear();
    revision = 0;
}

// Gathers the lowest and highest point of each pixel column, the columns in
// key order, and writes them in time order. A class of its own so that its
// running state stays in registers over the loop.
class plotter_graph_envelope::column_writer
{
public:
    column_writer(const pixel_map &map, double newest, QVector<QCPGraphData> &out)
        : origin(map.origin + floor_offset), scale(map.scale), newest(newest), out(out)
    {
    }
    void take(const point &p)
    {
        // Offset and clamped to [0, 2 floor_offset], the truncation is a floor
        // for any pixel a chart can show.
        const double shifted = std::min(std::max(origin + scale * (p.key - newest), 0.0), 2 * floor_offset);
        // Pixel -0.5 becomes column -1 this way, where a plain cast would put it into column 0
        // together with 0.5.
        const int at = int(shifted) - int(floor_offset);
        if (at == column) {
            // Strict comparisons keep the earliest of equal values.
            if (p.value < low.value)
                low = p;
            if (p.value > high.value)
                high = p;
            return;
        }
        close();
        column = at;
        low = high = p;
    }
    // Writes the gathered column but does not mark it as written, so a second call without a
    // take() between them would append the same points again.
    void close()
    {
        if (column == no_column)
            return;
        const bool low_first = low.key <= high.key;
        put(low_first ? low : high);
        // A column whose lowest and highest point are the same one is written once.
        if (low.key != high.key)
            put(low_first ? high : low);
    }
    void put(const point &p) { out.append(QCPGraphData(p.key - newest, p.value)); }

private:
    static constexpr double floor_offset = 1 << 30;
    static constexpr int no_column = std::numeric_limits<int>::min();
    const double origin;
    const double scale;
    const double newest;
    QVector<QCPGraphData> &out;
    int column = no_column;
    point low{};
    point high{};
};

void plotter_graph_envelope::plot(QCPGraph *graph)
{
    if (!graph || !graph->keyAxis() || buckets.empty())
        return;
    plotted = map_of(graph);
    const double newest = buckets.back().last.key;
    plotted_extent = newest - buckets.front().first.key;
    QVector<QCPGraphData> points;
    points.reserve(2 * graph->keyAxis()->axisRect()->width() + 8);
    column_writer columns(plotted, newest, points);
    for (const bucket &b : buckets) {
        // The four points must go in by ascending key. A bucket can straddle two columns, and
        // stepping back into a column already closed would write it twice and put the keys out of
        // order.
        const bool low_first = b.low.key <= b.high.key;
        columns.take(b.first);
        columns.take(low_first ? b.low : b.high);
        columns.take(low_first ? b.high : b.low);
        columns.take(b.last);
    }
    columns.close();
    // The fitted key axis and the newest value at 0 read the ends.
    const point &oldest = buckets.front().first;
    // The first column kept just its extremes, so the oldest point may be missing from it. Exact
    // comparison is right here, as both sides come from the same subtraction.
    if (points.constFirst().key != oldest.key - newest)
        points.prepend(QCPGraphData(oldest.key - newest, oldest.value));
    if (points.constLast().key != 0.0)
        columns.put(buckets.back().last);
    // The points are already reduced to pixel columns, so the graph's own sampling is turned off.
    // The second argument of set() tells QCustomPlot that the data is sorted, which the order
    // above must guarantee.
    graph->setAdaptiveSampling(false);
    graph->data()->set(points, true);
}

bool plotter_graph_envelope::plotted_for(const QCPGraph *graph) const
{
    if (!graph || !graph->keyAxis() || plotted.scale == 0.0)
        return false;
    const pixel_map now = map_of(graph);
    // The sum bounds how far a drawn point can have moved, in pixels: the shift at key 0 plus the
    // stretch at the oldest key. A shift of 0.1 and a scale change of 0.001 give 0.2 over 100 s,
    // which passes, but 0.3 over 200 s, which does not.
    return std::fabs(now.origin - plotted.origin) + std::fabs(now.scale - plotted.scale) * plotted_extent < 0.25;
}

plotter_graph_envelope::pixel_map plotter_graph_envelope::map_of(const QCPGraph *graph)
{
    const QCPAxis *axis = graph->keyAxis();
    const double origin = axis->coordToPixel(0.0);
    // Two samples describe the whole mapping, which holds for a linear key axis.
    return {origin, axis->coordToPixel(1.0) - origin};
}

qint64 plotter_graph_envelope::index_of(double key) const
{
    // Rounding down keeps buckets equally wide below zero: with width 1, key -0.5 belongs to
    // bucket -1, not to bucket 0.
    return qint64(std::floor(key / width));
}

void plotter_graph_envelope::take(double key, double value)
{
    const point p{key, value};
    const qint64 index = index_of(key);
    // A new index opens a bucket in which the point fills all four places. A gap in the keys
    // leaves no empty buckets behind.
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
    // Extremes cannot be undone point by point, so the bucket is refilled. With width 8 and points
    // at 8 to 15, a series that now starts at 12 leaves a bucket made from 12 to 15; the loop
    // stops at the first key of the next bucket.
    cut.first = cut.low = cut.high = cut.last = first;
    for (int i = 1; i < series.keys.size() && index_of(series.keys.at(i)) == cut.index; ++i)
        widen({series.keys.at(i), series.values.at(i)}, cut);
}
