#pragma once

#include "panels/parameter_panel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the sine-output panel and its page share: the oscillator that feeds
// the output, its amplitude and DC offset, the phases of the sine and of the
// TTL output, and the load the output drives. Amplitude and offset are kept
// and sent as the instrument's values; while the load is 50 ohm they are
// shown halved, the level at the load, and a typed value is doubled back.
// The load choice sends no command: the window keeps it (impedance_signal).
//
// Description: 9 entries, entry k for kind k: 0 add-in mode, 1 TTL output,
// 2 sine switch (flags: the instrument offers them), 3 output sources (the
// instrument's list; flagged when it has one), 4 voltage and 5 offset
// (ranges in V), 6 sine phase and 7 TTL phase (ranges in degrees; 7 flagged
// with 1), 8 load (0 50 ohm, 1 high impedance).
class sine_out_panel : public parameter_panel
{
    Q_OBJECT

public:
    // The widgets both forms have.
    struct output_widgets {
        QLabel *title = nullptr;
        QComboBox *source = nullptr;
        QLineEdit *voltage = nullptr;
        QLineEdit *offset = nullptr;
        QLineEdit *phase = nullptr;
        QLineEdit *ttl_phase = nullptr;
        QPushButton *low_impedance = nullptr;
        QPushButton *high_impedance = nullptr;
    };

signals:
    // The output's load: 0 for 50 ohm, 1 for a high impedance.
    void impedance_signal(int load);

public slots:
    void sine_button_handle_slot(bool);
    void sine_combobox_handle_slot(int index);
    void sine_edit_handle_slot();

protected:
    enum entry_index {
        add_mode_entry = 0,
        ttl_mode_entry = 1,
        sine_switch_entry = 2,
        source_entry = 3,
        voltage_entry = 4,
        offset_entry = 5,
        sine_phase_entry = 6,
        ttl_phase_entry = 7,
        load_entry = 8,
    };

    sine_out_panel(QWidget *parent, const QVector<component_entry> &entries, int channel, bool indexed);

    // Takes the widgets, numbers the title, registers kinds 3 to 8, connects
    // the shared widgets and sets the help notes (with the panel's own).
    void attach(const output_widgets &form_widgets, std::vector<note_target> switch_notes);
    // Source 0 and zeros at 50 ohm, for the flagged controls.
    void show_start_values();

    // A click on one of the panel's own switches.
    virtual void switch_clicked(const QObject *button) = 0;
    // After a source was shown.
    virtual void source_shown(int index);

    bool has_sources() const;
    void show_source(int index);
    // The text of a command that switches the output off, followed by the
    // modulation off for the output.
    QString with_modulation_off(const QString &text) const;

    output_widgets widgets;
    const bool indexed;

private:
    bool at_fifty_ohm() const;
    void show_level(int index, double volts);
    void show_phase(int index, double degrees);
    void show_load_impedance(int load);
    void edit_level(QLineEdit *edit, int index, int code);
    void edit_phase(QLineEdit *edit, int index, int code);
};
