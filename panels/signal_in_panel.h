#pragma once

#include "panels/parameter_panel.h"

class QComboBox;
class QLabel;
class QPushButton;

// What the signal-input panel and its page share: the input's source
// (single-ended or differential voltage, or current), its range with the
// auto range button, the shield (Ground / Float), the input impedance
// (50 ohm / 10 Mohm) and the coupling (AC / DC), and the read-outs of the
// signal level on a bar against the range and of the overload lamp.
//
// Kinds: 0 source, 2 range, 3 shield (1 Ground), 4 impedance (1 10 Mohm),
// 5 coupling (1 DC), 6 lower and 7 upper level (in the range's unit),
// 8 overload. The range is an index into the voltage ranges, or into the
// current ranges while the source is the current input.
class signal_in_panel : public parameter_panel
{
    Q_OBJECT

public:
    // The widgets both forms have.
    struct input_widgets {
        QLabel *title = nullptr;
        QWidget *source_strip = nullptr;
        QWidget *range_strip = nullptr;
        QWidget *shield_strip = nullptr;
        QWidget *impedance_strip = nullptr;
        QWidget *coupling_strip = nullptr;
        QComboBox *source = nullptr;
        QComboBox *range = nullptr;
        QPushButton *auto_range = nullptr;
        QWidget *bar_scale = nullptr;
        QWidget *bar = nullptr;
        QWidget *overload_lamp_holder = nullptr;
        QWidget *overload_lamp = nullptr;
        QPushButton *ground = nullptr;
        QPushButton *floating = nullptr;
        QPushButton *low_impedance = nullptr;
        QPushButton *high_impedance = nullptr;
        QPushButton *dc = nullptr; // the object named "ac_..." carries "DC"
        QPushButton *ac = nullptr;
    };

public slots:
    void signal_inputs_button_handle_slot(bool);

protected:
    // The entries of the controls; the kinds above map onto them.
    struct entry_layout {
        int source = 0;
        int range = 0;
        int shield = 0;
        int impedance = 0;
        int coupling = 0;
        int lower_level = 0;
        int upper_level = 0;
        int overload = 0;
    };
    static constexpr int current_input_source = 2;

    signal_in_panel(QWidget *parent, const QVector<component_entry> &entries, int channel, bool indexed);

    // Takes the form's widgets, shows the strips that the description flags,
    // registers the kinds, shows the start values (source 0, range 0, Float,
    // 50 ohm, AC), connects the buttons and sets the help notes.
    void attach(const input_widgets &form_widgets, const entry_layout &layout);
    // Source or range chosen by the user: only the command goes out; the
    // shown values follow when the instrument reports them.
    void combobox_chosen(const QObject *box);

    // After a source was shown; `current_input`: the source is the current input.
    virtual void source_shown(int index, bool current_input);

    void show_source(int index);
    void show_range(int index);
    void show_range_bar(double lower, double upper);

    input_widgets widgets;
    entry_layout entries_of;
    const bool indexed;

private:
    // The range names of the voltage or the current ranges.
    QStringList range_names(bool current_input) const;
    void show_shield(int ground);
    void show_impedance(int high);
    void show_coupling(int dc);
    void show_overload(int overload);
    void start_auto_range();

    // The range combobox shows the current ranges.
    bool ranges_for_current = false;
};
