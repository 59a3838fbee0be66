#pragma once

#include "toolkit/qcustomplot_header.h"

#include <QPointer>
#include <QWidget>

// Axis painter that draws the zero icon in place of a "0" tick label on a
// bottom axis (labels such as "0 s" or "0 Hz") and leaves out a label that
// the chart's edge would cut; every other label is drawn as the library
// draws it.
class lock_in_axis_painter : public QCPAxisPainterPrivate
{
public:
    explicit lock_in_axis_painter(QCustomPlot *parent_plot);

    // The image drawn for a zero label on a bottom axis.
    static QString zero_icon_path();

    // A widget that a left axis keeps beside its 0 tick, or at the edge of
    // its axis rect towards zero when no 0 tick shows; not owned.
    void set_zero_marker(QWidget *marker) { mZeroMarker = marker; }
    QWidget *zero_marker() const { return mZeroMarker; }

    void draw(QCPPainter *painter) override;

protected:
    void placeTickLabel(QCPPainter *painter, double position, int distance_to_axis, const QString &text,
                        QSize *tick_labels_size) override;
    void drawTickLabel(QCPPainter *painter, double x, double y, const TickLabelData &label_data) const override;

private:
    bool cut_by_chart_edge(const QFont &font, double position, int distance_to_axis, const QString &text) const;

    // After all labels of a redraw are placed: without a 0 label the marker
    // goes to the bottom edge when the labels lie above zero, else to the top.
    void placeZeroMarker(const QVector<QString> &labels);

    QPointer<QWidget> mZeroMarker;
    bool zero_label_placed = false;
};
