#pragma once

#include "panels/parameter_panel.h"

class QLabel;
class QPushButton;

// What the reference-input panel and its page share: the trigger slope of an
// external reference (TTL rising, TTL falling, sine) and, where the
// instrument offers the choice, the input impedance (50 ohm, 1 Mohm).
//
// Description: 2 entries: 0 slope (flag: the slope controls are present),
// 1 impedance (flag: the instrument offers an impedance choice). Kinds:
// 0 slope, 1 impedance.
class ref_in_panel : public parameter_panel
{
    Q_OBJECT

public:
    // The widgets both forms have.
    struct ref_in_widgets {
        QLabel *title = nullptr;
        QPushButton *ttl_pos = nullptr;
        QPushButton *ttl_neg = nullptr;
        QPushButton *sine = nullptr;
        QPushButton *low_impedance = nullptr;
        QPushButton *high_impedance = nullptr;
    };

public slots:
    void ref_in_button_handle_slot(bool);
    void impedance_button_handle_slot(bool);

protected:
    enum entry_index { slope_entry = 0, impedance_entry = 1 };

    ref_in_panel(QWidget *parent, const QVector<component_entry> &entries, int channel, bool indexed);

    // Takes the form's widgets, numbers the title, registers the kinds, shows
    // the start slope, connects the buttons and sets the help notes.
    void attach(const ref_in_widgets &form_widgets);
    void show_title();

    ref_in_widgets widgets;
    const bool indexed;

private:
    void show_slope(int slope);
    void show_impedance(int impedance);
};
