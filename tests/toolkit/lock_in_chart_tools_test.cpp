/*
 * Exercises the static helpers of lock_in_chart_tools on real charts, from set-up, colours and
 * selection through series trimming and plotting to axis ranges, log scales and units. A
 * chart_context ties graphs and series together by index: points are appended to a series, plotted
 * into the graph of the same index, and the axes are then fitted to what the graphs hold. Many
 * tests work out the expected result a second, slower way and compare, because the helpers skip
 * work when nothing has changed. Messages are checked by swapping Qt's message handler for a
 * while.
 */
#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/lock_in_custom_plot.h"
#include "toolkit/lock_in_graph_backup.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using tools = lock_in_chart_tools;

// Collects the texts of Qt warnings and debug messages while alive.
class message_capture
{
public:
    // Qt keeps one handler per process, so the former one is stored and put back by the
    // destructor. While an object lives, messages go to the list instead of the usual output.
    message_capture() { previous_ = qInstallMessageHandler(&message_capture::handle); }
    ~message_capture() { qInstallMessageHandler(previous_); }
    static QStringList &messages()
    {
        // The handler is a plain function with no object to write to, hence a static list. It
        // outlives each capture, so a test clears it before the call it wants to observe.
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text) { messages().append(text); }
    QtMessageHandler previous_;
};

// A chart made the way the windows make theirs.
struct chart_fixture {
    // The chart must be declared before the context, which is built from it in the constructor. At
    // the end the destructor body frees the series, then the context goes, and the chart with its
    // graphs goes last.
    lock_in_custom_plot chart;
    std::unique_ptr<chart_context> context;

    chart_fixture() : context(tools::init_chart(&chart)) { chart.resize(600, 400); }
    QCPGraph *add(int unit_type = 0)
    {
        // Colours are picked before the new graph joins the list, so the choice sees just the
        // earlier graphs.
        QCPGraph *graph =
            tools::add_graph(1, tools::pick_graph_colors(context->graphs), tools::axis_units(unit_type), &chart);
        // Graph and series are appended together, which keeps one index valid for both lists; the
        // plotting helpers take that index.
        context->graphs.append(graph);
        context->series.append(tools::new_series(0.01, false));
        return graph;
    }
    ~chart_fixture()
    {
        // The series are raw pointers and are freed while the context still holds the list of
        // them.
        for (chart_series *series : qAsConst(context->series))
            tools::delete_series(series);
    }
};

TEST(chart_context, init_chart_stacks_the_graph_layers_and_starts_in_auto_range)
{
    chart_fixture f;
    QStringList layers;
    for (int i = 0; i < f.chart.layerCount(); ++i)
        layers << f.chart.layer(i)->name();
    // Layers are drawn in this order. A graph moved to topLayer is therefore painted over those on
    // main, yet below the axes.
    EXPECT_EQ(layers, QStringList({"background", "grid", "main", "topLayer", "axes", "legend", "bottomLayer",
                                   "overlay"}));
    EXPECT_EQ(f.chart.currentLayer()->name(), QStringLiteral("main"));
    EXPECT_EQ(f.context->zoom_mode, 3);
    EXPECT_EQ(f.context->current_index, 0);
    EXPECT_FALSE(f.context->key_log || f.context->value_log || f.context->pressed);
    EXPECT_TRUE(f.chart.xAxis->visible());
    EXPECT_FALSE(f.chart.yAxis->visible());

    delete tools::init_chart(&f.chart); // a second set-up adds no layers
    EXPECT_EQ(f.chart.layerCount(), 8);
}

TEST(chart_colors, pick_takes_the_first_pair_whose_colours_are_both_unused)
{
    lock_in_custom_plot chart;
    // The chart owns the graphs made here. Their pen colour alone marks a pair as used; no
    // selection pen is set.
    const auto graph_in = [&chart](QColor pen_colour) {
        QCPGraph *graph = chart.addGraph();
        graph->setPen(QPen(pen_colour));
        return graph;
    };
    EXPECT_EQ(tools::pick_graph_colors({}).normal, QColor(174, 199, 232));
    EXPECT_EQ(tools::pick_graph_colors({}).selected, QColor(31, 119, 180));
    EXPECT_EQ(tools::pick_graph_colors({graph_in(QColor(174, 199, 232))}).normal, QColor(255, 187, 120));
    // A selected colour in use blocks its pair as well.
    EXPECT_EQ(tools::pick_graph_colors({graph_in(QColor(31, 119, 180))}).normal, QColor(255, 187, 120));
    // A null entry in the list is passed over and blocks no colour.
    EXPECT_EQ(tools::pick_graph_colors({nullptr}).normal, QColor(174, 199, 232));

    // 255,160,122 is the normal colour of pairs 17 and 28: both are blocked.
    QList<QCPGraph *> graphs;
    // Pairs count from 0, so this loop uses up pairs 0 to 16. Each pick sees the graphs before it
    // and moves on by one pair.
    for (int pair = 0; pair < 17; ++pair)
        graphs << graph_in(tools::pick_graph_colors(graphs).normal);
    graphs << graph_in(QColor(255, 160, 122));
    EXPECT_EQ(tools::pick_graph_colors(graphs).selected, QColor(34, 139, 34)); // pair 18
    // Pair 18 in use blocks pair 29 too (same normal colour): from here on
    // every pair is blocked and the graph count modulo 30 picks the pair.
    for (int pair = 18; pair < 28; ++pair)
        graphs << graph_in(tools::pick_graph_colors(graphs).normal);
    // 17 graphs from the first loop, one with the shared colour and 10 from the second loop. With
    // each pair blocked, 28 modulo 30 gives pair 28.
    ASSERT_EQ(graphs.size(), 28);
    EXPECT_EQ(tools::pick_graph_colors(graphs).selected, QColor(255, 99, 71)); // pair 28
    // 30 graphs modulo 30 start over at pair 0; one more graph gives 31, hence pair 1.
    graphs << graph_in(Qt::black) << graph_in(Qt::black);
    EXPECT_EQ(tools::pick_graph_colors(graphs).normal, QColor(174, 199, 232));
    graphs << graph_in(Qt::black);
    EXPECT_EQ(tools::pick_graph_colors(graphs).normal, QColor(255, 187, 120));
}

TEST(chart_graphs, add_graph_gives_each_graph_its_own_value_axis_with_units_and_pens)
{
    chart_fixture f;
    QCPGraph *first = f.add(5);
    QCPGraph *second = f.add(9);
    EXPECT_EQ(first->keyAxis(), f.chart.xAxis);
    EXPECT_EQ(second->keyAxis(), f.chart.xAxis);
    EXPECT_NE(first->valueAxis(), second->valueAxis());
    EXPECT_EQ(f.chart.axisRect()->axes(QCPAxis::atLeft).size(), 3); // the hidden default one and two new
    const auto unit = [](QCPAxis *axis) { return static_cast<lock_in_axis *>(axis)->unit(); };
    EXPECT_EQ(unit(f.chart.xAxis), QStringLiteral("Hz"));
    EXPECT_EQ(unit(first->valueAxis()), QStringLiteral("V"));
    EXPECT_EQ(unit(second->valueAxis()), QStringLiteral("dBV"));
    EXPECT_EQ(first->pen().color(), QColor(174, 199, 232));
    EXPECT_EQ(first->selectionDecorator()->pen().color(), QColor(31, 119, 180));
    EXPECT_EQ(second->pen().color(), QColor(255, 187, 120));
    EXPECT_EQ(f.chart.xAxis->range(), QCPRange(-100, 100));
    EXPECT_EQ(second->valueAxis()->range(), QCPRange(-1, 1));
    EXPECT_EQ(second->valueAxis()->numberFormat(), QStringLiteral("g"));
    EXPECT_EQ(second->valueAxis()->numberPrecision(), 7);
    // The axes share one ticker object, so a change to the ticker of one shows on the other as
    // well. An axis that needs its own ticks must be given a new ticker.
    EXPECT_EQ(f.chart.xAxis->ticker(), second->valueAxis()->ticker());
    EXPECT_EQ(f.chart.xAxis->ticker()->tickCount(), 6);
    EXPECT_TRUE(first->adaptiveSampling());
    EXPECT_EQ(first->selectable(), QCP::stWhole);
    EXPECT_FALSE(f.chart.legend->visible());
}

TEST(chart_graphs, select_graph_leaves_one_selected_graph_on_top_with_its_axis_shown)
{
    chart_fixture f;
    QCPGraph *a = f.add();
    QCPGraph *b = f.add();
    // With an empty list the result is index 0, although nothing gets selected.
    EXPECT_EQ(tools::select_graph(a, {}, &f.chart), 0);
    EXPECT_EQ(tools::current_graph(&f.chart), nullptr);

    // Both graphs get a point because a graph without data cannot hold a selection, as the empty
    // graph further down shows.
    tools::add_point(0, 0, a);
    tools::add_point(0, 0, b);
    EXPECT_EQ(tools::select_graph(b, f.context->graphs, &f.chart), 1);
    EXPECT_EQ(tools::current_graph(&f.chart), b);
    EXPECT_EQ(b->layer()->name(), QStringLiteral("topLayer"));
    EXPECT_EQ(a->layer()->name(), QStringLiteral("main"));
    EXPECT_TRUE(b->valueAxis()->visible());
    EXPECT_FALSE(a->valueAxis()->visible());

    EXPECT_EQ(tools::select_graph(a, f.context->graphs, &f.chart), 0);
    EXPECT_EQ(f.chart.selectedGraphs(), QList<QCPGraph *>({a}));
    // Last among the layer's children means drawn last, so a lies on top of whatever shares its
    // layer.
    EXPECT_EQ(a->layer()->children().last(), a);

    QCPGraph *empty = f.add();
    // The index is returned even though no selection results. A caller that needs a selected graph
    // has to ask current_graph and handle null.
    EXPECT_EQ(tools::select_graph(empty, f.context->graphs, &f.chart), 2);
    EXPECT_EQ(tools::current_graph(&f.chart), nullptr);

    // This graph belongs to the chart but not to the list, and the list decides: the result is -1.
    QCPGraph *stranger = f.chart.addGraph();
    EXPECT_EQ(tools::select_graph(stranger, f.context->graphs, &f.chart), -1);
}

TEST(chart_graphs, remove_graph_drops_graph_and_axis_but_only_empties_the_last_graph)
{
    chart_fixture f;
    QCPGraph *a = f.add();
    f.add();
    // Counted with the hidden default axis, so the check below looks for one axis less and not for
    // a fixed number.
    const int left_axes = f.chart.axisRect()->axes(QCPAxis::atLeft).size();
    QList<QCPGraph *> empty;
    EXPECT_FALSE(tools::remove_graph(0, empty, &f.chart));

    EXPECT_TRUE(tools::remove_graph(1, f.context->graphs, &f.chart));
    EXPECT_EQ(f.chart.graphCount(), 1);
    EXPECT_EQ(f.context->graphs, QList<QCPGraph *>({a}));
    EXPECT_EQ(f.chart.axisRect()->axes(QCPAxis::atLeft).size(), left_axes - 1);

    tools::add_point(1, 2, a);
    // The last graph stays on the chart and loses its points, and the result is false, the same as
    // for an index outside the list.
    EXPECT_FALSE(tools::remove_graph(0, f.context->graphs, &f.chart));
    EXPECT_EQ(f.chart.graphCount(), 1);
    EXPECT_TRUE(a->data()->isEmpty());
    EXPECT_FALSE(tools::remove_graph(5, f.context->graphs, &f.chart));
}

TEST(chart_graphs, data_setters_and_read_back)
{
    chart_fixture f;
    QCPGraph *graph = f.add();
    // The keys arrive out of order; each value moves along with its key when the graph sorts them.
    tools::set_graph_data({3, 1, 2}, {30, 10, 20}, graph);
    EXPECT_EQ(tools::graph_data_map(graph), (QMap<double, double>{{1, 10}, {2, 20}, {3, 30}}));
    // Vectors of different size are refused as a whole, so the three points stay.
    tools::set_graph_data({}, {1}, graph);
    EXPECT_EQ(graph->dataCount(), 3);

    tools::set_graph_values({-1, -2, -3, -4}, graph); // values past the data are skipped
    EXPECT_EQ(tools::graph_data_map(graph), (QMap<double, double>{{1, -1}, {2, -2}, {3, -3}}));
    // Fewer values than points change the front of the graph and leave the rest as it was.
    tools::set_graph_values({7}, graph);
    EXPECT_EQ(tools::graph_data_map(graph).value(1), 7);
    EXPECT_EQ(tools::graph_data_map(graph).value(2), -2);

    // The true tells the graph that the keys are sorted already. It holds all three points; the
    // merging of the equal keys happens on reading them into the map.
    graph->setData({1, 2, 2}, {1, 5, 6}, true); // equal keys: the later point wins
    EXPECT_EQ(tools::graph_data_map(graph), (QMap<double, double>{{1, 1}, {2, 6}}));
    tools::add_point(0.5, 3, graph);
    // A single added point is sorted into place: 0.5 goes before the key 1 instead of to the end.
    EXPECT_EQ(graph->data()->constBegin()->key, 0.5);
}

TEST(chart_graphs, out_of_range_when_any_value_leaves_the_value_axis_range)
{
    chart_fixture f;
    QCPGraph *graph = f.add();
    // Values of exactly -1 and 1 on a range of -1 to 1 still count as inside; 1.0001 does not.
    tools::set_graph_data({0, 1}, {-1, 1}, graph);
    EXPECT_FALSE(tools::is_out_of_range(graph));
    tools::add_point(2, 1.0001, graph);
    EXPECT_TRUE(tools::is_out_of_range(graph));
    // The new range takes in 1.0001, but now -1 lies below the lower limit, so both ends are
    // tested.
    graph->valueAxis()->setRange(-0.5, 2);
    EXPECT_TRUE(tools::is_out_of_range(graph));
}

// A new chart's graph holds one placeholder point at (0, 0), below every
// range of a logarithmic axis; it is no trace, so nothing overloads.
TEST(chart_graphs, the_placeholder_point_of_an_empty_chart_is_no_overload)
{
    chart_fixture f;
    QCPGraph *graph = f.add();
    graph->valueAxis()->setScaleType(QCPAxis::stLogarithmic);
    graph->valueAxis()->setRange(0.001, 100);
    tools::add_point(0, 0, graph);
    EXPECT_FALSE(tools::is_out_of_range(graph));
    // With a second point the graph holds a trace, and the value 0 at key 0 counts like any other:
    // it lies below 0.001.
    tools::add_point(1, 0.5, graph);
    EXPECT_TRUE(tools::is_out_of_range(graph));
    tools::set_graph_data({0, 1}, {0.01, 0.5}, graph);
    EXPECT_FALSE(tools::is_out_of_range(graph));
}

TEST(chart_graphs, visibility_helpers)
{
    chart_fixture f;
    QCPGraph *graph = f.add();
    tools::set_value_axis_visible(false, graph);
    EXPECT_FALSE(graph->valueAxis()->visible());
    tools::set_item_visible(false, graph);
    EXPECT_FALSE(graph->visible());

    QWidget host;
    auto *label = new QWidget(&host);
    // isVisible is true only if the ancestors are visible too, so the host has to be shown before
    // the helper is tested.
    host.show();
    tools::set_shown(false, label);
    EXPECT_TRUE(label->isHidden());
    tools::set_shown(true, label);
    EXPECT_TRUE(label->isVisible());
}

// Unlike set_graph_data, given empty vectors clear the graph; only a missing
// vector keeps what it shows.
TEST(chart_graphs, replace_graph_data_takes_whatever_both_vectors_give)
{
    chart_fixture f;
    QCPGraph *graph = f.add();
    const QVector<double> keys{2, 1};
    const QVector<double> values{20, 10};
    const QVector<double> none;
    // What the graph holds at the start of each case, and what it must still hold when one of the
    // vectors is null.
    const QMap<double, double> before{{5, 50}};
    const struct {
        const char *what;
        const QVector<double> *keys;
        const QVector<double> *values;
        QMap<double, double> expected;
    } cases[] = {
        {"both given", &keys, &values, {{1, 10}, {2, 20}}},
        {"both given empty", &none, &none, {}},
        {"keys missing", nullptr, &values, before},
        {"values missing", &keys, nullptr, before},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        tools::set_graph_data({5}, {50}, graph);
        tools::replace_graph_data(t.keys, t.values, graph);
        EXPECT_EQ(tools::graph_data_map(graph), t.expected);
    }
    // A null graph is accepted and nothing happens.
    tools::replace_graph_data(&keys, &values, nullptr);
}

// Hiding the current graph names the graph to select instead.
TEST(chart_graphs, hide_graph_hands_on_the_current_selection)
{
    chart_fixture f;
    QCPGraph *a = f.add();
    QCPGraph *b = f.add();
    QCPGraph *c = f.add();
    // Points come first, since select_graph cannot make an empty graph the current one.
    for (QCPGraph *graph : {a, b, c})
        tools::set_graph_data({0, 1}, {1, 2}, graph);
    tools::select_graph(b, f.context->graphs, &f.chart);
    // For the current graph b the result is another graph of the list, c in {b, c, a}; b itself
    // comes back when it stands alone, and null when the list is empty. Hiding a graph that is not
    // current calls for no new selection. The cases share one chart on which b was selected
    // beforehand.
    const struct {
        const char *what;
        QCPGraph *hidden;
        QList<QCPGraph *> list;
        QCPGraph *expected;
    } cases[] = {
        {"current, others listed", b, {b, c, a}, c},
        {"current, listed alone", b, {b}, b},
        {"current, empty list", b, {}, nullptr},
        {"not current", a, {a, b, c}, nullptr},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        // Undoes the hiding of an earlier case; otherwise the two visibility checks below could
        // pass without hide_graph doing anything.
        t.hidden->setVisible(true);
        t.hidden->valueAxis()->setVisible(true);
        EXPECT_EQ(tools::hide_graph(t.hidden, t.list, &f.chart), t.expected);
        EXPECT_FALSE(t.hidden->visible());
        EXPECT_FALSE(t.hidden->valueAxis()->visible());
    }

    a->setVisible(false);
    EXPECT_FALSE(tools::is_item_visible(a));
    EXPECT_EQ(tools::show_hidden_item(a, &f.chart), nullptr); // b is current
    EXPECT_TRUE(tools::is_item_visible(a));
    // With the selection cleared no graph is current, so the graph shown again is returned as the
    // one to select.
    b->setSelection(QCPDataSelection());
    EXPECT_EQ(tools::show_hidden_item(a, &f.chart), a);
    EXPECT_FALSE(tools::is_item_visible(nullptr));
}

TEST(chart_values, largest_and_smallest_take_the_first_on_ties)
{
    using result = std::optional<QPair<int, double>>;
    // Each result is a pair of index and value. In {3, 7, 7, -1, -1} the largest is 7 at index 1,
    // not 2, and the smallest is -1 at index 3, not 4. An empty vector gives no result, so callers
    // must test the optional before using it.
    const struct {
        QVector<double> values;
        result largest;
        result smallest;
    } cases[] = {
        {{3, 7, 7, -1, -1}, QPair<int, double>(1, 7), QPair<int, double>(3, -1)},
        {{5}, QPair<int, double>(0, 5), QPair<int, double>(0, 5)},
        {{}, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.values.size());
        EXPECT_EQ(tools::largest_value(c.values), c.largest);
        EXPECT_EQ(tools::smallest_value(c.values), c.smallest);
    }
}

TEST(chart_widgets, move_and_resize_show_or_hide_the_widget)
{
    QWidget host;
    host.show();
    auto *widget = new QWidget(&host);
    widget->hide();
    tools::move_and_show(30, 40, widget);
    EXPECT_EQ(widget->pos(), QPoint(30, 40));
    EXPECT_TRUE(widget->isVisible());
    // An x of 0 is taken as a request to hide, and the old position is kept.
    tools::move_and_show(0, 90, widget);
    EXPECT_TRUE(widget->isHidden());
    EXPECT_EQ(widget->pos(), QPoint(30, 40));

    tools::resize_and_show(50, 60, widget);
    EXPECT_EQ(widget->size(), QSize(50, 60));
    EXPECT_TRUE(widget->isVisible());
    tools::resize_and_show(0, 0, widget);
    EXPECT_TRUE(widget->isHidden());
    // Hiding needs both sizes to be 0. A width of 0 with a height of 10 is applied and the widget
    // comes back into view.
    tools::resize_and_show(0, 10, widget);
    EXPECT_EQ(widget->size(), QSize(0, 10));
    EXPECT_TRUE(widget->isVisible());

    tools::move_widget(QPoint(7, 8), widget);
    EXPECT_EQ(widget->pos(), QPoint(7, 8));
    tools::move_widget(9, 10, widget);
    EXPECT_EQ(widget->pos(), QPoint(9, 10));

    QLabel label;
    tools::set_label_text(QStringLiteral("X: "), QStringLiteral("1.5 mV"), &label);
    EXPECT_EQ(label.text(), QStringLiteral("X: 1.5 mV"));
}

// Offsets start from the backup every time; scaling makes a new backup.
TEST(chart_graph_backup, offset_and_scale_work_from_the_backup_on_every_unselected_graph)
{
    chart_fixture f;
    QCPGraph *a = f.add();
    QCPGraph *b = f.add();
    QCPGraph *selected = f.add();
    QCPGraph *empty = f.add();
    tools::set_graph_data({0, 1}, {1, 2}, a);
    tools::set_graph_data({0, 1}, {-4, 4}, b);
    tools::set_graph_data({0, 1}, {5, 5}, selected);
    tools::select_graph(selected, f.context->graphs, &f.chart);

    // The graph passed in stands for its whole chart: the backup is taken through b, and the
    // offsets below go through a yet change b as well.
    lock_in_graph_backup::backupAllGraphData(b);
    lock_in_graph_backup::offsetAllGraphValues(a, 10);
    // The backup of a holds 1 and 2, so an offset of 1 gives 2 and 3. Added to the values shown
    // after the first offset, it would have given 12 and 13.
    lock_in_graph_backup::offsetAllGraphValues(a, 1);
    EXPECT_EQ(tools::graph_data_map(a), (QMap<double, double>{{0, 2}, {1, 3}}));
    EXPECT_EQ(tools::graph_data_map(b), (QMap<double, double>{{0, -3}, {1, 5}}));

    lock_in_graph_backup::scaleAllGraphValues(a, 2);
    // The first scaling also starts from the backup and not from the offset values: 1 and 2 become
    // 2 and 4, which are the new backup. Times 3 they give 6 and 12.
    lock_in_graph_backup::scaleAllGraphValues(a, 3);
    EXPECT_EQ(tools::graph_data_map(a), (QMap<double, double>{{0, 6}, {1, 12}}));
    lock_in_graph_backup::offsetAllGraphValues(a, 0.5);
    EXPECT_EQ(tools::graph_data_map(a), (QMap<double, double>{{0, 6.5}, {1, 12.5}}));

    // The selected graph holds 5 and 5 throughout; neither the offsets nor the scalings touch it.
    EXPECT_EQ(tools::graph_data_map(selected), (QMap<double, double>{{0, 5}, {1, 5}}));
    EXPECT_EQ(empty->dataCount(), 0);
    lock_in_graph_backup::backupAllGraphData(nullptr);
}

// One call on an empty series. value_count sets the length of the value vector, and here it equals
// the number of keys in each case, as a mismatch would be refused.
struct span_case {
    const char *name;
    QVector<double> keys;
    int value_count;
    double span;
    QVector<double> kept;
};

TEST(chart_series, append_points_in_span_trims_what_lies_beyond_the_span)
{
    QVector<double> keys_0_to_20;
    for (int k = 0; k <= 20; ++k)
        keys_0_to_20 << k;
    // A point is cut once it lies a full span or more behind the newest: with 20 as newest and a
    // span of 10, key 10 goes and 11 stays. The newest point itself is kept even at a span of 0.
    // From 6 back to 2 is a step back in time, which drops all points before it however large the
    // span.
    const span_case cases[] = {
        {"steady keys", keys_0_to_20, 21, 10, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"negative span counts by size", keys_0_to_20, 21, -10, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"step back in time", {5, 6, 2, 3}, 4, 1e300, {2, 3}},
        {"span not reached", {0, 1, 2}, 3, 10, {0, 1, 2}},
        {"one point", {4}, 1, 0, {4}},
        {"zero span keeps the newest", {0, 1, 2}, 3, 0, {2}},
    };
    for (const span_case &c : cases) {
        std::unique_ptr<chart_series> series(tools::new_series(0.01, false));
        tools::append_points_in_span({c.keys, QVector<double>(c.value_count, 1.0)}, c.span, series.get());
        EXPECT_EQ(series->keys, c.kept) << c.name;
        EXPECT_EQ(series->values.size(), series->keys.size()) << c.name;
    }
}

TEST(chart_series, append_points_in_span_rejects_mismatched_sizes)
{
    // The seeded series begins with one point at (0, 0). That point must survive, which shows that
    // a refused batch neither adds nor trims anything.
    std::unique_ptr<chart_series> series(tools::new_series(0.01, true));
    message_capture capture;
    message_capture::messages().clear();
    tools::append_points_in_span({{1, 2, 3}, {1, 2}}, 10, series.get());
    EXPECT_EQ(series->keys, QVector<double>({0}));
    EXPECT_EQ(series->values, QVector<double>({0}));
    EXPECT_EQ(message_capture::messages(), QStringList({"Error: Mismatched sizes in new_point!"}));
}

TEST(chart_series, appending_in_batches_keeps_the_last_span)
{
    std::unique_ptr<chart_series> series(tools::new_series(0.01, false));
    for (int batch = 0; batch < 10; ++batch) {
        QVector<double> keys;
        for (int i = 0; i < 10; ++i)
            keys << batch * 1.0 + i * 0.1;
        tools::append_points_in_span({keys, keys}, 2.0, series.get());
    }
    // The last key is 9.9 and the span 2, so the keys from 8.0 to 9.9 remain, at ten per batch.
    ASSERT_EQ(series->keys.size(), 20);
    EXPECT_DOUBLE_EQ(series->keys.first(), 8.0);
    EXPECT_EQ(series->values, series->keys);
}

TEST(chart_series, relative_plot_ends_at_zero_and_runs_back_by_key_steps)
{
    chart_fixture f;
    QCPGraph *graph = f.add();
    tools::plot_series_relative(0, f.context.get()); // empty series: graph unchanged
    EXPECT_EQ(graph->dataCount(), 0);
    // The newest key 3.0 plots at 0, 1.5 at 1.5 - 3.0 = -1.5, and 1.0 at -2.0.
    f.context->series[0]->keys = {1.0, 1.5, 3.0};
    f.context->series[0]->values = {7, 8, 9};
    tools::plot_series_relative(0, f.context.get());
    EXPECT_EQ(tools::graph_data_map(graph), (QMap<double, double>{{-2.0, 7}, {-1.5, 8}, {0.0, 9}}));
    tools::plot_series_relative(3, f.context.get()); // no such graph
}

// The graph's points in their order, as (key, value) pairs.
QVector<QPair<double, double>> points_of(const QCPGraph *graph)
{
    // Unlike a map, this list keeps points with equal keys apart and in their order, so repeated
    // keys can be compared one by one.
    QVector<QPair<double, double>> points;
    for (const QCPGraphData &point : *graph->data())
        points.append({point.key, point.value});
    return points;
}

// What a relative plot of the series must show, worked out afresh.
QVector<QPair<double, double>> relative_points(const chart_series &series)
{
    QVector<QPair<double, double>> points(series.keys.size());
    // Walks from the newest point to the oldest and adds up the size of each step. Keys 1.0, 1.5,
    // 3.0 give distances of 0, then 1.5, then 2.0. The sums are exact here as long as the keys are
    // small whole numbers.
    double back = 0.0;
    for (int i = series.keys.size() - 1; i >= 0; --i) {
        points[i] = {-back, series.values[i]};
        if (i > 0)
            back += std::fabs(series.keys[i] - series.keys[i - 1]);
    }
    return points;
}

// The graph's points are rewritten in place tick after tick: whether the
// series grew, was trimmed, or shrank, the graph shows exactly the series.
TEST(chart_series, relative_plot_follows_the_series_as_it_grows_trims_and_shrinks)
{
    // clear_first empties the series before the append, which is how the point count can fall
    // below that of the earlier plot.
    struct step {
        const char *name;
        bool clear_first;
        QVector<double> keys;
        double span;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The steps build on each other. After key 7, appending 8 and 9 with a span of 3.5 keeps 6, 7,
    // 8 and 9; then 10 and 11 keep 8 to 11. That is four points again but with other values, so an
    // update judged by count alone would leave old values in the graph.
    const step steps[] = {
        {"first points", false, {1, 2, 3}, 100},
        {"grows", false, {4, 5, 6, 7}, 100},
        {"trimmed to the span", false, {8, 9}, 3.5},
        {"same count", false, {10, 11}, 3.5},
        {"shrinks to repeated keys", true, {12, 12}, 100},
        {"grows again", false, {13, 14, 15, 16, 17}, 100},
        {"a key that is not finite", false, {inf}, inf},
        {"back to finite keys, fewer", true, {1, 2}, 100},
    };
    chart_fixture f;
    QCPGraph *graph = f.add();
    chart_series *series = f.context->series[0];
    // Runs on through all steps, so no two points share a value and a leftover from an earlier
    // plot cannot pass as a new one.
    double value = 0;
    for (const step &s : steps) {
        if (s.clear_first)
            tools::clear_series(series);
        QVector<double> values;
        for (int i = 0; i < s.keys.size(); ++i)
            values.append(++value);
        tools::append_points_in_span({s.keys, values}, s.span, series);
        tools::plot_series_relative(0, f.context.get());
        EXPECT_EQ(points_of(graph), relative_points(*series)) << s.name;
    }
}

// Keys that rise are plotted at their distance from the newest one, with no
// rounding summed step by step over the series.
TEST(chart_series, rising_keys_plot_at_their_distance_from_the_newest)
{
    chart_fixture f;
    QCPGraph *graph = f.add();
    chart_series *series = f.context->series[0];
    QVector<double> keys;
    QVector<double> values;
    for (int i = 0; i < 1000; ++i) {
        keys.append(0.01 * (i + 1));
        values.append(i);
    }
    tools::append_points_in_span({keys, values}, 1e6, series);
    tools::plot_series_relative(0, f.context.get());
    ASSERT_EQ(graph->dataCount(), 1000);
    // The comparison is exact. Adding up a thousand steps of about 0.01 would drift in the last
    // digits, while one subtraction per point does not.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ((graph->data()->constBegin() + i)->key, keys.at(i) - keys.last()) << i;
}

// A tick whose series did not change leaves its graph alone; a change plots again.
TEST(chart_series, an_unchanged_series_is_not_plotted_again)
{
    chart_fixture f;
    QCPGraph *graph = f.add();
    tools::append_points_in_span({{1, 2, 3}, {7, 8, 9}}, 100, f.context->series[0]);
    tools::plot_series_relative(0, f.context.get());
    tools::set_graph_values({0, 0, 0}, graph); // marks the graph: a new plot would undo it
    tools::plot_series_relative(0, f.context.get());
    EXPECT_EQ(points_of(graph), (QVector<QPair<double, double>>{{-2, 0}, {-1, 0}, {0, 0}}));

    // The append changes the series, so the next plot writes all points again and the marks of 0
    // give way to 7, 8 and 9.
    tools::append_points_in_span({{4}, {10}}, 100, f.context->series[0]);
    tools::plot_series_relative(0, f.context.get());
    EXPECT_EQ(points_of(graph), (QVector<QPair<double, double>>{{-3, 7}, {-2, 8}, {-1, 9}, {0, 10}}));
}

// A series that keeps rising is cut from the front alone; whatever breaks
// the rise (a step back in a batch, at its join, or in keys written by hand)
// must still cut everything before the step, and the cut by span resumes.
TEST(chart_series, a_rising_series_is_still_cut_at_a_step_back_in_time)
{
    struct step {
        const char *name;
        QVector<double> keys;     // appended, unless written
        QVector<double> written;  // set by hand (with a new revision) before the append
        double span;
        QVector<double> kept;
    };
    // Each step starts from what the one before kept. With newest key 11 and a span of 5, key 6 is
    // a full span away and goes. In 12, 13, 5, 6 the fall from 13 to 5 leaves 5 and 6. Then 3
    // falls below the series' last key 6, so the old points go although the batch itself rises. In
    // the written keys the fall from 2 to 0.5 lies before the appended 4 and must still be found.
    const step steps[] = {
        {"rising", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"still rising, cut by span", {10, 11}, {}, 5, {7, 8, 9, 10, 11}},
        {"step back inside the batch", {12, 13, 5, 6}, {}, 100, {5, 6}},
        {"step back at the join", {3, 4}, {}, 100, {3, 4}},
        {"rising again, cut by span", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}, 10, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"repeated keys still rise", {15, 15}, {}, 10, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 15}},
        {"written with a step back", {4}, {1, 2, 0.5, 3}, 100, {0.5, 3, 4}},
    };
    std::unique_ptr<chart_series> series(tools::new_series(0.01, false));
    for (const step &s : steps) {
        if (!s.written.isEmpty()) {
            // Both vectors are replaced together, because the series needs as many values as keys.
            series->keys = s.written;
            series->values = s.written;
            // Counting the revision up marks the series as changed outside the helpers; code that
            // writes the vectors directly has to do the same.
            ++series->revision;
        }
        tools::append_points_in_span({s.keys, s.keys}, s.span, series.get());
        EXPECT_EQ(series->keys, s.kept) << s.name;
        EXPECT_EQ(series->values, series->keys) << s.name;
    }
}

// Batch after batch over many minutes of uneven steps, the series keeps
// exactly what one scan of its points and the batch would keep.
TEST(chart_series, a_long_run_keeps_the_cut_of_a_fresh_scan)
{
    constexpr double span_s = 120;
    std::unique_ptr<chart_series> series(tools::new_series(0.01, false));
    // A fixed start value and unsigned arithmetic that wraps give the same key sequence in each
    // run, so a failing batch can be reproduced.
    quint32 random = 3;
    double key = 1000;
    for (int batch = 0; batch < 10000; ++batch) {
        QVector<double> keys(10);
        for (double &k : keys) {
            random = random * 1664525u + 1013904223u;
            // The shift leaves 24 bits, and the quotient lies from 0 up to just below 1. Steps
            // therefore run from 0.0075 to just under 0.0125 and average about 0.01, always
            // forward.
            key += 0.01 * (0.75 + 0.5 * double(random >> 8) / (1 << 24));
            k = key;
        }
        QVector<double> values(keys.size());
        // Each value is the negative of its key, so the loop at the end can tell whether both
        // vectors were cut at the same place.
        std::transform(keys.cbegin(), keys.cend(), values.begin(), [](double k) { return -k; });
        std::unique_ptr<chart_series> fresh(tools::new_series(0.01, false));
        // A full comparison is made at batches 499, 999 and so on. It has to copy the held keys
        // before the append below changes them.
        if (batch % 500 == 499) {
            const QVector<double> held(series->keys.begin(), series->keys.end());
            // The reference series gets the held points and the batch in a single append, so it
            // has no history to rely on. Its values do not matter, as just the keys are compared.
            tools::append_points_in_span({held + keys, held + keys}, span_s, fresh.get());
        }
        tools::append_points_in_span({keys, values}, span_s, series.get());
        if (!fresh->keys.isEmpty()) {
            ASSERT_EQ(series->keys, fresh->keys) << "batch " << batch;
        }
    }
    for (int i = 0; i < series->keys.size(); ++i)
        ASSERT_EQ(series->values[i], -series->keys[i]) << i;
    // About 12,000 points of the 100,000 are kept: the span cut all along.
    EXPECT_LT(series->keys.last() - series->keys.first(), span_s);
    // No step exceeds 0.0125, so the oldest point kept lies within one step of the span's edge. A
    // wider gap would mean that too much was cut.
    EXPECT_GT(series->keys.last() - series->keys.first(), span_s - 0.02);
}

// Vertical extent (top, bottom) of the graph's colour in each pixel column
// of a rendered chart; (-1, -1) where the column has none.
QVector<QPair<int, int>> drawn_extents(lock_in_custom_plot &chart, const QColor &pen)
{
    // Rendering to a fixed 600 by 400 makes two calls comparable column by column.
    const QImage image = chart.toPixmap(600, 400).toImage();
    QVector<QPair<int, int>> extents(image.width(), {-1, -1});
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The differences of the three channels are added up, so pixels blended with the
            // background still count up to a sum of 60, for example 20 in each channel.
            if (std::abs(c.red() - pen.red()) + std::abs(c.green() - pen.green()) + std::abs(c.blue() - pen.blue())
                > 60)
                continue;
            // Rows are visited from top to bottom: the first match fixes the top of the extent,
            // and each later match moves its bottom.
            if (extents[x].first < 0)
                extents[x].first = y;
            extents[x].second = y;
        }
    return extents;
}

// The helper's graphs draw a dense trace as its extremes per pixel column:
// the chart must look as it does with every point drawn.
TEST(chart_context, adaptive_sampling_draws_what_every_point_would)
{
    chart_fixture f;
    QCPGraph *graph = f.add();
    // 200,000 points on at most 600 columns are 333 or more per column on average, dense enough
    // for sampling to replace points by extremes.
    QVector<double> keys(200000);
    QVector<double> values(keys.size());
    quint32 noise = 1;
    for (int i = 0; i < keys.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        keys[i] = i * 0.001;
        // A slow sine with noise of up to 0.05 either way, so each column has an extent of its own
        // and not just a line.
        values[i] = std::sin(keys[i] * 0.2) + 0.1 * (double(noise >> 8) / (1 << 24) - 0.5);
    }
    tools::set_graph_data(keys, values, graph);
    tools::auto_range(f.context.get());
    const QColor pen = graph->pen().color();
    const QVector<QPair<int, int>> sampled = drawn_extents(f.chart, pen);
    // Just the sampling is switched between the two renderings; data, ranges and pen stay the
    // same, so differences come from sampling alone.
    graph->setAdaptiveSampling(false);
    const QVector<QPair<int, int>> every_point = drawn_extents(f.chart, pen);

    // Each column's trace ends within a few pixels (antialiased ends of the
    // extremes), nearly all within one.
    int columns_with_trace = 0;
    int columns_off_by_more_than_one = 0;
    for (int x = 0; x < sampled.size(); ++x) {
        columns_with_trace += every_point[x].first >= 0;
        // The larger error of the two ends counts. A column coloured in one image alone has -1 on
        // the other side, which gives a large difference and fails.
        const int off = std::max(std::abs(sampled[x].first - every_point[x].first),
                                 std::abs(sampled[x].second - every_point[x].second));
        EXPECT_LE(off, 3) << "column " << x;
        columns_off_by_more_than_one += off > 1;
    }
    EXPECT_GT(columns_with_trace, 500);
    // Fewer than one column in twenty may be off by two or three pixels.
    EXPECT_LT(columns_off_by_more_than_one, columns_with_trace / 20);
}

TEST(chart_series, evenly_spaced_plot_fills_series_and_graph)
{
    chart_fixture f;
    QCPGraph *graph = f.add();
    // The start is -1.0 and the step 0.5, so the three values land on -1.0, -0.5 and 0.0.
    tools::plot_evenly_spaced({4, 5, 6}, -1.0, 0.5, 0, f.context.get());
    EXPECT_EQ(f.context->series[0]->keys, QVector<double>({-1.0, -0.5, 0.0}));
    EXPECT_EQ(f.context->series[0]->values, QVector<double>({4, 5, 6}));
    EXPECT_EQ(tools::graph_data_map(graph), (QMap<double, double>{{-1.0, 4}, {-0.5, 5}, {0.0, 6}}));
    // Without values the call changes nothing: the three points of the plot before stay.
    tools::plot_evenly_spaced({}, 0, 1, 0, f.context.get());
    EXPECT_EQ(graph->dataCount(), 3);
}

TEST(chart_series, new_clear_and_delete)
{
    std::unique_ptr<chart_series> seeded(tools::new_series(0.25, true));
    EXPECT_EQ(seeded->step, 0.25);
    EXPECT_EQ(seeded->keys, QVector<double>({0}));
    tools::clear_series(seeded.get());
    EXPECT_TRUE(seeded->keys.isEmpty() && seeded->values.isEmpty());
    // Clearing removes the points and keeps the step, so the series can be filled again with the
    // same spacing.
    EXPECT_EQ(seeded->step, 0.25);
    tools::delete_series(nullptr);
}

// One fit of one graph. The range before matters as much as the values, since a range that already
// fits well is left alone.
struct value_fit_case {
    const char *name;
    bool logarithmic;
    QVector<double> values;
    QCPRange before;
    QCPRange after;
};

TEST(chart_ranges, fit_value_axis_adds_the_margins_and_refits_only_when_needed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A margin of 0.15 of the extent is added at each end: values 0 to 1 give -0.15 to 1.15, and
    // 0.2 to 0.8 give 0.11 to 0.89. The range 0.1 to 0.9 is close enough to that and stays. On a
    // log axis the margin is 0.3 in natural logarithms, so 1 to 100 becomes about 0.741 to 135.
    // Without a usable value the old range is kept.
    const value_fit_case cases[] = {
        {"touches the top", false, {0, 0.5, 1}, {-1, 1}, {-0.15, 1.15}},
        {"flat line", false, {2, 2}, {-1, 1}, {1.985, 2.015}},
        {"all zero keeps the range", false, {0, 0}, {-1, 1}, {-1, 1}},
        {"range far too wide", false, {0.2, 0.8}, {-1, 1}, {0.11, 0.89}},
        {"fits well enough", false, {0.2, 0.8}, {0.1, 0.9}, {0.1, 0.9}},
        {"non-finite values ignored", false, {nan, 0, 1, INFINITY}, {-1, 1}, {-0.15, 1.15}},
        {"NaN between finite values ignored", false, {0, nan, 0.5, 1}, {-1, 1}, {-0.15, 1.15}},
        {"minus infinity ignored", false, {-INFINITY, 0.5, 1, 0}, {-1, 1}, {-0.15, 1.15}},
        {"logarithmic", true, {1, 10, 100}, {0.01, 1e6}, {std::exp(-0.3), std::exp(std::log(100) + 0.3)}},
        {"logarithmic ignores values at or below zero", true, {-5, 0, 1, 100}, {0.01, 1e6},
         {std::exp(-0.3), std::exp(std::log(100) + 0.3)}},
        {"logarithmic with no positive value", true, {-5, 0}, {0.01, 1e6}, {0.01, 1e6}},
    };
    for (const value_fit_case &c : cases) {
        chart_fixture f;
        QCPGraph *graph = f.add();
        QVector<double> keys;
        for (int i = 0; i < c.values.size(); ++i)
            keys << i;
        graph->setData(keys, c.values);
        // The scale is set before the range, because switching to a log scale corrects a range
        // that reaches zero or below and would change the starting point.
        if (c.logarithmic)
            graph->valueAxis()->setScaleType(QCPAxis::stLogarithmic);
        graph->valueAxis()->setRange(c.before);
        tools::fit_value_axis(c.logarithmic, graph);
        // The tolerance grows with the upper limit: 1e-9 for limits up to 1, and 1e-3 when the
        // upper limit is 1e6.
        EXPECT_NEAR(graph->valueAxis()->range().lower, c.after.lower, 1e-9 * std::max(1.0, c.after.upper)) << c.name;
        EXPECT_NEAR(graph->valueAxis()->range().upper, c.after.upper, 1e-9 * std::max(1.0, c.after.upper)) << c.name;
    }
    EXPECT_NEAR(std::exp(-0.3), 0.741, 1e-3);
    EXPECT_NEAR(std::exp(std::log(100) + 0.3), 135.0, 0.1);
}

// The tick's value fit takes the extremes of the series' last relative plot
// while the graph still holds that plot, and reads the graph's points when
// it does not: either way each axis must come out as a fit of every point
// the graph holds now.
TEST(chart_ranges, auto_range_fits_each_value_axis_to_the_points_its_graph_holds_now)
{
    // What happens between the plot of a series and the fit, so that the series' last plot may no
    // longer match the graph's points.
    enum change { none, graph_data_replaced, series_appended, series_swapped, last_graph_removed };
    struct fit_case {
        const char *name;
        bool logarithmic;
        QVector<double> values;
        change after_plot;
        bool fitted; // the axis leaves the range it had
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const fit_case cases[] = {
        {"plain values", false, {0.2, 0.5, 0.8}, none, true},
        {"negative values", false, {-3, -0.5, -1}, none, true},
        {"NaN passed over", false, {nan, 0.2, 0.8, nan}, none, true},
        {"infinite values left out", false, {-inf, 0.5, inf, 1}, none, true},
        {"only NaN", false, {nan, nan}, none, false},
        {"log leaves out values at or below 0", true, {-5, 0, 1, 100}, none, true},
        {"log leaves out infinity", true, {inf, 2, 50}, none, true},
        {"log without a positive value", true, {-1, -2}, none, false},
        {"graph given other points", false, {0.2, 0.5, 0.8}, graph_data_replaced, true},
        {"log graph given other points", true, {1, 10}, graph_data_replaced, true},
        {"series grew, not plotted again", false, {0.2, 0.5, 0.8}, series_appended, true},
        {"series now feeds the other graph", false, {0.2, 0.5, 0.8}, series_swapped, true},
        {"log series now feeds the other graph", true, {3, 4}, series_swapped, true},
        {"last graph removed", false, {0.2, 0.5, 0.8}, last_graph_removed, false},
    };
    for (const fit_case &c : cases) {
        chart_fixture f;
        QVector<double> keys;
        for (int i = 0; i < c.values.size(); ++i)
            keys << i;
        // The swap needs a second graph and series; the other cases make do with one.
        const int graphs = c.after_plot == series_swapped ? 2 : 1;
        for (int g = 0; g < graphs; ++g) {
            f.add();
            QVector<double> values = c.values;
            // The first graph keeps the values as given and the second gets them times 10, so 0.2,
            // 0.5, 0.8 become 2, 5, 8. Extremes taken from the wrong series would then give a
            // clearly different range.
            for (double &v : values)
                v *= 1 + 9 * g; // the other graph's values lie elsewhere
            tools::append_points_in_span({keys, values}, 100, f.context->series[g]);
            tools::plot_series_relative(g, f.context.get());
        }
        QCPGraph *graph = f.context->graphs[0];
        switch (c.after_plot) {
        case graph_data_replaced: // a point count the plot did not leave
            tools::set_graph_data({-4, -3, -2, -1}, {40, 70, 50, 60}, graph);
            break;
        case series_appended:
            // The new value 90 is in the series but not in the graph, so the fit must still be
            // that of the plotted values.
            tools::append_points_in_span({{10}, {90}}, 100, f.context->series[0]);
            break;
        case series_swapped:
            // The graphs keep their points while each index now leads to the other series, so
            // extremes looked up by index alone would be wrong.
            f.context->series.swapItemsAt(0, 1);
            break;
        case last_graph_removed:
            // The last graph is emptied rather than removed. It has no point left to fit, so its
            // axis keeps its range.
            tools::remove_graph(0, f.context->graphs, &f.chart);
            break;
        case none:
            break;
        }
        // The starting ranges are much wider than the small test values, or too narrow for the
        // larger ones, so an axis with usable points has to be refitted.
        const QCPRange before = c.logarithmic ? QCPRange(0.01, 1e6) : QCPRange(-1, 1);
        f.context->value_log = c.logarithmic;
        for (QCPGraph *g : qAsConst(f.context->graphs)) {
            g->valueAxis()->setScaleType(c.logarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
            g->valueAxis()->setRange(before);
        }
        tools::auto_range(f.context.get());

        for (QCPGraph *shown : qAsConst(f.context->graphs)) {
            // The expected range comes from a separate chart that holds a copy of the points
            // shown. No series was plotted there, so the fit has to read the points themselves.
            chart_fixture reference;
            QCPGraph *copy = reference.add();
            copy->data()->set(*shown->data());
            copy->valueAxis()->setScaleType(shown->valueAxis()->scaleType());
            // The copy starts from the same range, since whether a refit is needed depends on it.
            copy->valueAxis()->setRange(before);
            tools::fit_value_axis(c.logarithmic, copy);
            EXPECT_EQ(shown->valueAxis()->range(), copy->valueAxis()->range()) << c.name;
            EXPECT_EQ(shown->valueAxis()->range() != before, c.fitted) << c.name;
        }
    }
}

TEST(chart_ranges, fit_key_axis_spans_all_graphs_with_a_fifth_as_margin)
{
    // The margin is a fifth of the extent: 0 to 10 gives -2 to 12. With a single key the extent is
    // 0 and a fifth of the key's size is used, so 5 gives 4 to 6. Key 0 has neither, and the chart
    // keeps -100 to 100.
    const struct {
        QVector<double> keys;
        QCPRange after;
    } cases[] = {
        {{5}, {4, 6}},
        {{-5, -5}, {-6, -4}},
        {{0, 10}, {-2, 12}},
        {{0}, {-100, 100}}, // a range of 0 to 0 is refused
    };
    for (const auto &c : cases) {
        chart_fixture f;
        f.add()->setData(c.keys, QVector<double>(c.keys.size(), 1.0));
        tools::fit_key_axis(&f.chart);
        EXPECT_EQ(f.chart.xAxis->range(), c.after) << c.keys.first();
    }
    chart_fixture two;
    two.add()->setData({-3, 1}, {0, 0});
    two.add()->setData({2, 7}, {0, 0});
    tools::fit_key_axis(&two.chart);
    // The lowest key -3 comes from the first graph and the highest, 7, from the second. Their
    // extent of 10 gives a margin of 2.
    EXPECT_EQ(two.chart.xAxis->range(), QCPRange(-5, 9));

    chart_fixture none;
    message_capture capture;
    message_capture::messages().clear();
    // A chart without graphs is reported by a message and has no keys to fit.
    tools::fit_key_axis(&none.chart);
    EXPECT_EQ(message_capture::messages(), QStringList({"Error: Invalid chart or no graphs available."}));
}

TEST(chart_ranges, auto_range_follows_the_zoom_mode)
{
    // Modes 0 and 1 leave both axes alone, 2 fits the values and 3 fits the keys as well. For
    // values 0 to 5 the margin is 0.75, and for keys 0 to 10 it is 2.
    for (int mode = 0; mode < 4; ++mode) {
        chart_fixture f;
        QCPGraph *graph = f.add();
        graph->setData({0, 10}, {0, 5});
        f.context->zoom_mode = mode;
        QSignalSpy replots(&f.chart, &QCustomPlot::afterReplot);
        tools::auto_range(f.context.get());
        EXPECT_EQ(replots.count(), 0) << mode; // queued, not drawn at once
        // A queued replot is drawn when the event loop gets control, so the count rises here and
        // not inside auto_range.
        QCoreApplication::processEvents();
        EXPECT_EQ(replots.count(), 1) << mode;
        const bool values_fitted = mode >= 2;
        const bool keys_fitted = mode == 3;
        EXPECT_EQ(graph->valueAxis()->range(), values_fitted ? QCPRange(-0.75, 5.75) : QCPRange(-1, 1)) << mode;
        EXPECT_EQ(f.chart.xAxis->range(), keys_fitted ? QCPRange(-2, 12) : QCPRange(-100, 100)) << mode;
    }
    tools::auto_range(nullptr);
}

TEST(chart_ranges, set_log_axes_switches_every_axis_and_the_button_icons)
{
    chart_fixture f;
    QCPGraph *graph = f.add();
    graph->setData({1, 10, 450}, {0.5, 2, 40});
    // The lower end 0 cannot stand on a log axis, so the switch has to find a new range from the
    // data.
    f.chart.xAxis->setRange(0, 450);
    QPushButton key_button;
    QPushButton value_button;
    tools::set_log_axes(true, false, &key_button, &value_button, &f.chart);
    EXPECT_EQ(f.chart.xAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_TRUE(f.chart.xAxis->ticker().dynamicCast<QCPAxisTickerLog>());
    EXPECT_EQ(f.chart.xAxis->range(), QCPRange(1, 450)); // fitted to the data at the end
    EXPECT_EQ(graph->valueAxis()->scaleType(), QCPAxis::stLinear);
    // Unlike fit_value_axis, this fit adds no margin: the limits are the smallest and largest
    // values themselves, even on the axis that stays linear.
    EXPECT_EQ(graph->valueAxis()->range(), QCPRange(0.5, 40));
    // Both sides are converted to one pixel format, so that the images are compared by their
    // pixels and not by how they are stored.
    const auto image = [](const QIcon &icon) {
        return icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto resource = [](const char *path) {
        return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(image(key_button.icon()), resource(":/scope/icon/scope/x_log_on.png"));
    EXPECT_EQ(image(value_button.icon()), resource(":/scope/icon/scope/y_log_off.png"));

    // Switching back must restore the linear scale on the key axis, while the value axis turns
    // logarithmic in the same call.
    tools::set_log_axes(false, true, &key_button, &value_button, &f.chart);
    EXPECT_EQ(f.chart.xAxis->scaleType(), QCPAxis::stLinear);
    EXPECT_EQ(graph->valueAxis()->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(image(key_button.icon()), resource(":/scope/icon/scope/x_log_off.png"));
    EXPECT_EQ(image(value_button.icon()), resource(":/scope/icon/scope/y_log_on.png"));

    message_capture capture;
    message_capture::messages().clear();
    tools::set_log_axes(true, true, &key_button, &value_button, nullptr);
    EXPECT_EQ(message_capture::messages(), QStringList({"chart is null!"}));
    // With a null chart the call ends before it reaches the buttons: the key button keeps its icon
    // for the linear axis although a log axis was asked for.
    EXPECT_EQ(image(key_button.icon()), resource(":/scope/icon/scope/x_log_off.png"));
}

TEST(chart_units, unit_types_spans_and_value_axis_units)
{
    // The list holds the key unit first and the value unit second. Numbers outside the table, such
    // as 15 and -1, give an empty list, so a caller must check before taking either entry.
    EXPECT_EQ(tools::axis_units(0), QStringList({"s", "V"}));
    EXPECT_EQ(tools::axis_units(2), QStringList({"s", "\u00b0"}));
    EXPECT_EQ(tools::axis_units(10), QStringList({"Hz", "dBA"}));
    EXPECT_EQ(tools::axis_units(14), QStringList({"V", "A"}));
    EXPECT_TRUE(tools::axis_units(15).isEmpty());
    EXPECT_TRUE(tools::axis_units(-1).isEmpty());

    EXPECT_EQ(tools::time_span_seconds("1 s"), 1);
    EXPECT_EQ(tools::time_span_seconds("20 min"), 1200);
    EXPECT_EQ(tools::time_span_seconds("1 h"), 3600);
    // The unit letter is case-sensitive; a text that is not recognised gives 0 rather than an
    // error.
    EXPECT_EQ(tools::time_span_seconds("10 S"), 0);
    EXPECT_EQ(tools::time_span_seconds(""), 0);

    chart_fixture f;
    QCPGraph *graph = f.add();
    // Reads the unit from the axis on each call, so the checks below see the state after the
    // latest change.
    const auto unit = [graph] { return static_cast<lock_in_axis *>(graph->valueAxis())->unit(); };
    tools::set_value_axis_unit(1, graph);
    EXPECT_EQ(unit(), QStringLiteral("A"));
    tools::set_value_axis_unit(2, graph);
    EXPECT_EQ(unit(), QStringLiteral("\u00b0"));
    // Type 2 also brings its own range of -200 to 200, while type 3 without limits changes the
    // unit and leaves that range in place.
    EXPECT_EQ(graph->valueAxis()->range(), QCPRange(-200, 200));
    tools::set_value_axis_unit(3, graph);
    EXPECT_EQ(unit(), QStringLiteral("Hz"));
    EXPECT_EQ(graph->valueAxis()->range(), QCPRange(-200, 200));
    tools::set_value_axis_unit(3, graph, 10, 500);
    EXPECT_EQ(graph->valueAxis()->range(), QCPRange(10, 500));
    // A type that is not known leaves the unit as the call before set it.
    tools::set_value_axis_unit(4, graph);
    EXPECT_EQ(unit(), QStringLiteral("Hz"));
    // The first unit goes to the key axis, which the graphs of a chart share, so it changes for
    // the others too; the second goes to this graph's own value axis.
    tools::set_graph_units({"V", "A"}, graph);
    EXPECT_EQ(static_cast<lock_in_axis *>(f.chart.xAxis)->unit(), QStringLiteral("V"));
    EXPECT_EQ(unit(), QStringLiteral("A"));
}

} // namespace
