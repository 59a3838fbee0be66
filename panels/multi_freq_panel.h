#pragma once

#include "panels/parameter_panel.h"

#include <QVector>

class QLineEdit;

// What the manual demodulator frequency rows and page share: one frequency
// edit per demodulator that sends DMFR, and the one kind of the setters
// (kind 0, the manual frequency in Hz).
class multi_freq_panel : public parameter_panel
{
    Q_OBJECT

public slots:
    void mult_freq_edit_handle_slot();

protected:
    multi_freq_panel(QWidget *parent, const QVector<component_entry> &entries, int channel);

    // Takes the form's edits, the entry of the first one, registers the kind,
    // connects the edits and sets their help note.
    void attach(const QVector<QLineEdit *> &form_edits, int first_frequency_entry);
    void show_row_frequency(double hertz, int row);

    QVector<QLineEdit *> edits;
    int first_frequency_entry = 0;
};
