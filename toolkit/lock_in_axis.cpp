#include "toolkit/lock_in_axis.h"

#include "toolkit/lock_in_axis_painter.h"

#include <QRegularExpression>

namespace {

struct si_scale {
    double below;
    double factor;
    const char *prefix;
};

// Magnitudes from 1e9 up have no row in the instrument's table; they are
// written in G up to 1e12 and in T beyond.
const si_scale si_scales[] = {
    {1e-12, 1e15, " f"}, {1e-9, 1e12, " p"}, {1e-6, 1e9, " n"}, {1e-3, 1e6, " u"},
    {1.0, 1e3, " m"},    {1e3, 1.0, " "},    {1e6, 1e-3, " k"}, {1e9, 1e-6, " M"},
    {1e12, 1e-9, " G"},
};

struct scaled {
    QString number;
    QLatin1String prefix; // with its leading blank
};

// Zero reads in the base unit: a prefix says nothing about a zero.
scaled scaled_number(double magnitude)
{
    if (magnitude == 0.0)
        return {QStringLiteral("0.0"), QLatin1String(" ")};
    for (const si_scale &scale : si_scales) {
        if (magnitude < scale.below)
            return {QString::number(magnitude * scale.factor, 'f', 7), QLatin1String(scale.prefix)};
    }
    return {QString::number(magnitude * 1e-12, 'f', 7), QLatin1String(" T")};
}

// Copies the painter's public settings, which the base axis has configured.
void copy_painter_settings(const QCPAxisPainterPrivate &from, QCPAxisPainterPrivate &to)
{
    to.type = from.type;
    to.basePen = from.basePen;
    to.lowerEnding = from.lowerEnding;
    to.upperEnding = from.upperEnding;
    to.labelPadding = from.labelPadding;
    to.labelFont = from.labelFont;
    to.labelColor = from.labelColor;
    to.label = from.label;
    to.tickLabelPadding = from.tickLabelPadding;
    to.tickLabelRotation = from.tickLabelRotation;
    to.tickLabelSide = from.tickLabelSide;
    to.substituteExponent = from.substituteExponent;
    to.numberMultiplyCross = from.numberMultiplyCross;
    to.tickLengthIn = from.tickLengthIn;
    to.tickLengthOut = from.tickLengthOut;
    to.subTickLengthIn = from.subTickLengthIn;
    to.subTickLengthOut = from.subTickLengthOut;
    to.tickPen = from.tickPen;
    to.subTickPen = from.subTickPen;
    to.tickLabelFont = from.tickLabelFont;
    to.tickLabelColor = from.tickLabelColor;
    to.offset = from.offset;
    to.abbreviateDecimalPowers = from.abbreviateDecimalPowers;
    to.reversedEndings = from.reversedEndings;
}

} // namespace

lock_in_axis::lock_in_axis(QCPAxisRect *axis_rect, AxisType type)
    : QCPAxis(axis_rect, type)
{
    auto *painter = new lock_in_axis_painter(mParentPlot);
    copy_painter_settings(*mAxisPainter, *painter);
    delete mAxisPainter;
    mAxisPainter = painter;
}

void lock_in_axis::setUnit(const QString &unit)
{
    mUnit = unit;
}

QVector<QString> lock_in_axis::shown_tick_labels() const
{
    return mAxisPainter->tickLabels;
}

QString lock_in_axis::format_si_tick_label(const QString &label, const QString &unit, bool logarithmic)
{
    if (logarithmic)
        return label + unit;
    bool ok = false;
    double x = label.toDouble(&ok);
    if (!ok)
        x = 0.0;
    QString text;
    if (x < 0) {
        text = QStringLiteral("-");
        x = -x;
    }
    const scaled number = scaled_number(x);
    text += number.number;
    static const QRegularExpression trailing_zeros(QStringLiteral("0+$"));
    static const QRegularExpression trailing_point(QStringLiteral("\\.$"));
    text.remove(trailing_zeros);
    text.remove(trailing_point);
    return text + number.prefix + unit;
}

void lock_in_axis::set_zero_marker(QWidget *marker)
{
    static_cast<lock_in_axis_painter *>(mAxisPainter)->set_zero_marker(marker);
}

QWidget *lock_in_axis::zero_marker() const
{
    return static_cast<const lock_in_axis_painter *>(mAxisPainter)->zero_marker();
}

void lock_in_axis::draw(QCPPainter *painter)
{
    // The ticker's number labels are kept, so a second draw without new
    // ticks formats the numbers again rather than the unit texts.
    const QVector<QString> number_labels = mTickVectorLabels;
    if (mTicks && mTickLabels) {
        const bool logarithmic = mScaleType == stLogarithmic;
        for (QString &label : mTickVectorLabels)
            label = format_si_tick_label(label, mUnit, logarithmic);
    }
    QCPAxis::draw(painter);
    mTickVectorLabels = number_labels;
}
