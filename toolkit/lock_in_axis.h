#pragma once

#include "toolkit/qcustomplot_header.h"

// Chart axis with a unit: its tick labels are written with an SI prefix and
// the unit ("250 mV", "12.5 kHz"), or as number and unit on a logarithmic
// scale ("1000Hz"); a bottom axis shows the zero icon for its 0 tick.
class lock_in_axis : public QCPAxis
{
    Q_OBJECT
public:
    lock_in_axis(QCPAxisRect *axis_rect, AxisType type);

    void setUnit(const QString &unit);
    QString unit() const { return mUnit; }

    // The labels as the last redraw showed them.
    QVector<QString> shown_tick_labels() const;

    // The text drawn for one tick whose number label is `label`. Linear axes
    // remember the last prefix chosen, process-wide: a 0 tick takes the prefix
    // of the label formatted before it (ticks are formatted from the lowest
    // up, so an axis -2 mV, 0, 2 mV reads 0 mV in the middle).
    static QString format_si_tick_label(const QString &label, const QString &unit, bool logarithmic);
    // Forgets the remembered prefix, as at program start.
    static void reset_remembered_prefix();

    // The marker a left axis keeps at its 0 tick; not owned.
    void set_zero_marker(QWidget *marker);
    QWidget *zero_marker() const;

protected:
    void draw(QCPPainter *painter) override;

private:
    QString mUnit;
};
