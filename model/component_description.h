#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One control of a panel as the panel builders assemble it from the
// instrument description: its option lists, bounds and unit.
struct component_description {
    // A control with alternative option sets (voltage and current ranges of
    // one selector) keeps them in order; a combobox takes its items from the
    // first list.
    QList<QStringList> values;
    QStringList options;
    double min = 0.0; // -inf when unbounded
    double max = 0.0; // +inf when unbounded
    QString unit;
};
