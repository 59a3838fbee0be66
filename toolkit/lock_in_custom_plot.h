#pragma once

#include "toolkit/qcustomplot_header.h"

// The chart widget of every chart window: its default axes carry units and SI
// tick labels, and it reports every resize.
class lock_in_custom_plot : public QCustomPlot
{
    Q_OBJECT
public:
    explicit lock_in_custom_plot(QWidget *parent = nullptr);

signals:
    // Emitted after the chart has taken its new size.
    void chart_window_size_send(QSize size);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void replace_default_axes();
};
