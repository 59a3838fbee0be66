#pragma once

class QCPItemLine;
class QCPItemText;
class QCPItemTracer;

// A tracer with an arrow and a coordinate text that follows the mouse along a
// graph. The items belong to the chart, the record to the window.
struct point_marker {
    QCPItemTracer *tracer = nullptr;
    QCPItemText *text = nullptr;
    QCPItemLine *line = nullptr;
};

// Labels on the largest and the smallest value of a graph.
struct peak_markers {
    QCPItemTracer *max_tracer = nullptr;
    QCPItemTracer *min_tracer = nullptr;
    QCPItemText *max_text = nullptr;
    QCPItemText *min_text = nullptr;
    QCPItemLine *max_line = nullptr;
    QCPItemLine *min_line = nullptr;
};
