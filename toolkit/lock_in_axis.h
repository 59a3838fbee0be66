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

    // The text drawn for one tick whose number label is `label`; a 0 tick
    // reads in the base unit ("0 V" between -2 mV and 2 mV).
    static QString format_si_tick_label(const QString &label, const QString &unit, bool logarithmic);

    // The marker a left axis keeps at its 0 tick; not owned.
    void set_zero_marker(QWidget *marker);
    QWidget *zero_marker() const;

protected:
    void draw(QCPPainter *painter) override;

private:
    QString mUnit;
};
