#pragma once

#include "panels/parameter_panel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the oscillator panel and the oscillator page share: the reference
// mode (internal: the oscillator runs at the typed frequency; external: it
// follows a reference input through its PLL), the external reference's
// source, the internal frequency, the loop bandwidth mode, and the read-outs
// of the external frequency and the PLL lock.
//
// Description: 6 entries: 0 loop bandwidth modes (flag: the instrument
// offers some), 1 reference mode controls, 2 internal frequency range,
// 3 external sources (the instrument's list with its "empty" placeholders),
// 4 external frequency read-out, 5 PLL status. Kinds: 0 reference mode,
// 1 internal frequency, 2 source, 3 external frequency, 4 PLL locked,
// 5 loop bandwidth mode.
class osci_panel : public parameter_panel
{
    Q_OBJECT

public:
    // The widgets both forms have, under the same object names.
    struct oscillator_widgets {
        QWidget *bandwidth_widget = nullptr;
        QComboBox *bandwidth_combobox = nullptr;
        QLabel *oscillators_label = nullptr;
        QWidget *reference_mode_widget = nullptr;
        QPushButton *int_ref_mode_button = nullptr;
        QPushButton *ext_ref_mode_button = nullptr;
        QWidget *osc_ext_mode_widget = nullptr;
        QComboBox *reference_source_combobox = nullptr;
        QLineEdit *external_frequency_value_edit = nullptr;
        QWidget *pll_status_widget = nullptr;
        QWidget *pll_status = nullptr;
        QWidget *osc_int_mode_widget = nullptr;
        QLineEdit *internal_frequency_value_edit = nullptr;
    };

public slots:
    void osci_button_handle_slot(bool);
    void osci_combobox_handle_slot(QString);
    void osci_edit_handle_slot();

protected:
    enum entry_index {
        loop_bandwidth_entry = 0,
        reference_mode_entry = 1,
        internal_frequency_entry = 2,
        source_entry = 3,
        external_frequency_entry = 4,
        pll_status_entry = 5,
    };

    osci_panel(QWidget *parent, const QVector<component_entry> &entries, int channel);

    // Takes the form's widgets, titles the panel and registers the kinds.
    void attach(const oscillator_widgets &form_widgets);
    // The start-up values; no external frequency keeps the form's text.
    void show_start_values(double internal_hz, std::optional<double> external_hz);
    // Connects the widgets to the slots and sets the help notes.
    void connect_and_load_notes();

    // The mode kept for a shown mode value.
    virtual int stored_mode(int mode) const;
    virtual bool redraws_kind(unsigned kind) const;
    // The user changed the mode or the source; before the command goes out.
    virtual void reference_changed(int mode, int source);
    // After a source index was shown.
    virtual void source_shown(int index);

    void show_reference_mode(int mode);
    void show_reference_source(int index);
    void show_loop_bandwidth(int index);
    void show_internal_frequency(double hertz);
    void show_external_frequency(double hertz);
    void show_pll_status(int locked);

    oscillator_widgets widgets;
};
