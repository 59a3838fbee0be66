#pragma once

#include "panels/parameter_panel.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// What the trigger rows and the trigger page share: the trigger source, the
// trigger mode, the rate of the internal trigger (the rate of the
// demodulator records, sent as a divider of the sampling clock) and the
// record button, which starts and stops the recording of demodulator samples
// through the window. None of the commands carries a channel.
//
// Kinds: 0 source, 1 mode (the instrument's option indexes), 2 rate in
// samples per second (the window passes clock / divider), 3 record state.
class sample_rate_panel : public parameter_panel
{
    Q_OBJECT

public:
    // The controls of one trigger.
    struct trigger_widgets {
        QComboBox *source = nullptr;
        QComboBox *mode = nullptr;
        QLineEdit *rate = nullptr;
        QPushButton *record = nullptr;
    };

signals:
    // The user pressed the record button: true starts recording, false stops.
    void save_signal(bool on);

public slots:
    void trigger_source_combobox_handle_slot(int index);
    void trigger_mode_combobox_handle_slot(int index);
    void trigger_rate_edit_handle_slot();
    void trigger_record_button_handle_slot(bool);

protected:
    // The entry of each control's first trigger; trigger r uses entry + r.
    struct entry_layout {
        int source = 0;
        int mode = 0;
        int rate = 0;
        int record = 0;
    };

    sample_rate_panel(QWidget *parent, const QVector<component_entry> &entries, double clock_hz, int channel);

    // Takes the form's controls (one per trigger), registers the kinds,
    // connects the controls and sets the help notes.
    void attach(const QVector<trigger_widgets> &form_rows, const entry_layout &layout);
    // Fills a trigger's comboboxes and shows index 0, rate 0 and no recording.
    void show_start_values(int row);
    // "HTSI<divider>;HTDL<count>" for a rate, or nothing for no valid rate.
    QString rate_commands(double rate_hz, bool from_page) const;

    QVector<trigger_widgets> rows;
    entry_layout entries_of;
    const double clock_hz;

private:
    // The trigger a control belongs to; -1 for none.
    int row_of(const QObject *widget) const;
    void show_trigger_source(int index, int row);
    void show_trigger_mode(int index, int row);
    void show_trigger_rate(double rate_hz, int row);
    void show_record_state(int state, int row);
};
