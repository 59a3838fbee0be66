#pragma once

#include "toolkit/component_entry.h"

#include <QVector>
#include <QWidget>

// The AUX input panel: one read-out row per AUX input with the present
// voltage as text and as a marker on a -10 V .. +10 V bar. Rows of inputs the
// instrument does not have are hidden. It sends no command; its
// command_signal exists so the window wires all its panels alike.
class aux_input : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rows = 4;

    // entries: one per input in channel order; the flag marks an input the
    // instrument has, the value holds the value last shown.
    aux_input(QWidget *parent, const QVector<component_entry> &entries);

    // Shows the value in the row of channel 0..3; false for any other channel.
    bool display_input_value(const double &value, quint16 channel);
    // A channel without its row's widgets changes nothing.
    void set_input_value(double volts, qint16 channel);
    void show_input_rows(const QVector<component_entry> &entries);
    void load_help_notes();

    const QVector<component_entry> &entries() const { return input_entries; }

signals:
    void command_signal(QString command);

private:
    QVector<component_entry> input_entries;
};
