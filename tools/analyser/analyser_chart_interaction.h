#pragma once

#include "tools/analyser/analyser_side_menu.h"

#include "toolkit/chart_context.h"
#include "toolkit/chart_cursors.h"
#include "toolkit/chart_markers.h"

#include <QObject>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QCPGraph;
class QEvent;
class QLabel;
class QMouseEvent;
class QPushButton;
class analyser_window_form;

// How the oscilloscope, FFT and spectrum windows handle their chart, written
// once: zoom modes (value axis, key axis, auto range), mouse drag and wheel
// zoom with the cursors' values following the axes, two cursor pairs with a
// read-out, a trace marker that follows the mouse, peak markers, log axes,
// the "Range Overload" label and the collapsible side menu with its pages.
//
// A window owns one, made after its form, and configures it with what
// differs: graph 0's units and the hooks below. The window forwards its
// eventFilter and resizeEvent, calls data_drawn() after drawing, and
// connects its queued per-tick signals to chart_tools_display_flush_slot()
// and chart_range_overload_display_slot().
//
// The other shared pieces of an analyser window (see oscilloscope_hs_manager):
// analyser_window_form builds the chart and side menu from the window's page
// table; analyser_side_menu opens, collapses and pages the side menu (the
// plotter and the sweeper use it with the form and analyser_graph_chart,
// without this class); cursor_readout_writer writes the read-out in the window's units;
// analyser_snapshot serves "Save Data"; raw_sample_controls drives the rate,
// length and source boxes of a raw-sample panel; raw_sample_display runs the
// ticks of the oscilloscope and FFT around raw_sample_capture, which gathers
// their captures; analyser_input_kind tells
// current inputs; raw_sample_rate turns dividers into rates;
// spectrum_window_form and spectrum_panel_form are the forms of the FFT and
// spectrum windows and of their side panels; spectrum_analyser_window is
// what those two windows do alike around the chart.
class analyser_chart_interaction : public QObject
{
    Q_OBJECT

public:
    struct hooks {
        std::function<int()> cursor_type; // 0 off, 1 value cursors, 2 key cursors, 3 both
        std::function<int()> cursor_line; // 1: the two cursors of a pair move together
        // Writes the window's read-out texts from the cursor values.
        std::function<void()> write_readout;
        // The side panel's page; the window ignores it while it has no panel.
        std::function<void(int page)> show_panel_page;
    };

    // Builds graph 0 (seeded with the point (0, 0)) with the units, the
    // cursors and their read-out, the markers and the side handles, and
    // selects page 0.
    analyser_chart_interaction(analyser_window_form &form, const QStringList &graph_units, hooks window_hooks);
    ~analyser_chart_interaction() override;

    chart_context *context() const { return chart.get(); }
    QCPGraph *graph() const;
    chart_cursors &cursors() { return cursor_set; }
    cursor_readout &readout() { return readout_panel; }
    int zoom_mode() const;
    int page() const { return side_menu.page(); }
    bool side_menu_is_open() const { return side_menu.is_open(); }
    QPushButton *menu_handle() const { return side_menu.menu_handle(); }
    QPushButton *edge_handle() const { return side_menu.edge_handle(); }
    // The caption over the chart while a data set gathers.
    QLabel *gathering_label() const;

    // After a data set was drawn and auto-ranged: in the auto mode the axes
    // moved, so the cursor values follow them and the read-out is rewritten.
    void data_drawn();
    // The data set drawn belongs to settings that changed: graph 0 is emptied
    // at once and, when the span is known (lower below upper), the key axis
    // shows the span the next data set takes.
    // Drawings queued before it are of those settings too: they are dropped.
    void clear_drawn(double key_lower, double key_upper);
    // Drawings go out as queued events, drawn after the tick: each one sent
    // is counted, and each one arriving asks whether it is current, which
    // it is not when it was sent before the graph was last cleared.
    void drawing_queued() { ++drawings_queued; }
    bool drawing_current();
    // Cursor values re-read from their pixels, then the read-out.
    void cursors_follow_axes();
    // Shows the cursors and read-out rows of a cursor type, then the read-out.
    void show_cursor_type(int type);
    // Selects a tool-bar page: the page buttons are restyled and the page
    // goes to the window's panel.
    void select_page(int page);

    // The window's eventFilter: the side handles' hover and press, and cursor
    // drags. True when the event is consumed (a press on a side handle).
    bool filter_event(QObject *watched, QEvent *event);
    // The window's resizeEvent: the visible side handle keeps to its edge.
    void window_resized();

public slots:
    void on_chart_vertical_button_clicked();
    void on_chart_horizontal_zoom_button_clicked();
    // The auto button: auto range, refitted at once.
    void on_auto_button_clicked();
    void on_chart_xaxis_log_display_button_clicked();
    void on_chart_yaxis_log_display_button_clicked();
    void on_chart_trace_cursor_display_button_clicked();
    void on_chart_limit_cursor_display_button_clicked();
    void chart_mouse_press_event_slot();
    void chart_mouse_release_event_slot();
    void chart_mouse_move_event_slot();
    void chart_mouse_wheel_event_slot();
    void chart_move_event_handle_slot(QMouseEvent *event);
    void cursor_position_flush_event_slot(QSize size);
    // Every tick: the trace marker back to its key on the new data, the peak markers updated.
    void chart_tools_display_flush_slot();
    // Every tick: the label shows while the current graph leaves its value axis.
    void chart_range_overload_display_slot(QLabel *label_text);

private:
    void build_graph(const QStringList &graph_units);
    void connect_form();
    void set_zoom(int mode);
    void wheel_settled();

    analyser_window_form &form;
    hooks window_hooks;
    analyser_side_menu side_menu;
    std::unique_ptr<chart_context> chart;
    chart_cursors cursor_set;
    cursor_readout readout_panel;
    QTimer wheel_timer;
    bool trace_marker_on = false;
    double trace_key = 0;
    point_marker trace_marker;
    bool peak_markers_on = false;
    peak_markers peaks;
    int drawings_queued = 0;
    // Of those, the ones queued before the last clear.
    int stale_drawings = 0;
};
