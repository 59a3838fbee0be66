#pragma once

#include "tools/analyser/raw_sample_controls.h"
#include "tools/analyser/spectrum_panel.h"

#include "toolkit/read_back_filter.h"

#include <QMap>
#include <QString>

// The FFT window's settings side panel. Page 0 sets the raw-sample stream
// (run/stop, rate, length, source), the cursors and the FFT window; page 1
// the recording. The user's rate, length and source choices become command
// texts ("OSSI", "OSDL", "OSRC"); run/stop, cursor and window choices only
// signals to the window. The panel never writes the parameter store: it
// shows what the window reads back from it, a value that differs only at its
// sixth report in a row.
class fft_menu : public spectrum_panel
{
    Q_OBJECT

public:
    struct panel_description {
        double adc_clock_hz = 0;
        raw_sample_controls::lists options;
    };

    // Read-back kinds: what the window offers from the parameter store.
    enum readback_kind {
        readback_rate_divider = 1,
        readback_length = 2, // as the instrument counts it, twice the points
        readback_source = 3,
        readback_window = 6,
        readback_input_kind = 8, // the source setting of the selected signal input
    };
    static constexpr int save_path_kind = 7;

    fft_menu(QWidget *parent, const panel_description &description);
    ~fft_menu() override;

    // True when the offered value is now shown.
    bool readback_parameter_value(int value, int kind);
    // Kind 7: the path of the recording file, shown as plain text.
    void set_parameter_value(const QString &text, int kind);
    // Applies a loaded settings page, its values checked by their keys'
    // rules first (an invalid one is skipped and logged). Window and cursor
    // settings take effect at once; the returned text holds the length, rate
    // and source commands, each followed by ";", for the window to send.
    QString apply_page_settings(const QMap<QString, QString> &page);

    // The setters of the raw-sample rows: each shows the value quietly; the
    // source also emits its chart signal.
    void set_rate_divider(int divider);
    void set_sample_length(int points);
    void set_trigger_source(int index);

    QString source_text() const { return controls.source_text(); }
    // The rate, length and source the boxes show, which the chart waits for.
    const raw_sample_controls &sample_controls() const { return controls; }

signals:
    void chart_trigger_source_signal(QString source);

public slots:
    void combobox_handle_slot(int index);
    void combobox_handle_slot(const QString &text);
    // A pick in the rate or length box, the row shown or another.
    void combobox_repick_slot(int index);

private:
    void init_from_description();
    void connect_controls();
    void load_help_notes();
    QMap<QString, page_value_rule> page_rules() const;

    raw_sample_controls controls;
    read_back_filter filter;
};
