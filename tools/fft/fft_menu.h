#pragma once

#include "tools/analyser/raw_sample_controls.h"
#include "tools/analyser/spectrum_panel_form.h"

#include "toolkit/read_back_filter.h"

#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>

// The FFT window's settings side panel. Page 0 sets the raw-sample stream
// (run/stop, rate, length, source), the cursors and the FFT window; page 1
// the recording. The user's rate, length and source choices become command
// texts ("OSSI", "OSDL", "OSRC"); run/stop, cursor and window choices only
// signals to the window. The panel never writes the parameter store: it
// shows what the window reads back from it, a value that differs only at its
// sixth report in a row.
class fft_menu : public QWidget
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
    // Window positions in the list: 0 Rectangular, 1 Hanning, 2 Blackman, 3 Hamming.
    static constexpr int window_positions = 4;
    static constexpr int hanning_position = 1;

    fft_menu(QWidget *parent, const panel_description &description);
    ~fft_menu() override;

    void set_function_page(int page);
    // True when the offered value is now shown.
    bool readback_parameter_value(int value, int kind);
    // Kind 7: the path of the recording file, shown as plain text.
    void set_parameter_value(const QString &text, int kind);
    // Applies a loaded settings page, its values checked by their keys'
    // rules first (an invalid one is skipped and logged). Window and cursor
    // settings take effect at once; the returned text holds the length, rate
    // and source commands, each followed by ";", for the window to send.
    QString apply_page_settings(const QMap<QString, QString> &page);

    // The setters: each remembers the value, shows it quietly and emits its
    // chart signal (none for rate and length).
    void set_run_state(int state);
    void set_rate_divider(int divider);
    void set_sample_length(int points);
    void set_trigger_source(int index);
    void set_cursor_type(int index);
    void set_cursor_line(int index);
    // A position outside the list is ignored.
    void set_fft_window(int position);

    bool run_state() const { return run != 0; }
    int fft_window() const { return window_position; }
    QString source_text() const { return controls.source_text(); }

signals:
    void command_signal(QString command);
    void chart_active_signal(bool active);
    void chart_trigger_source_signal(QString source);
    void chart_cursor_type_signal(int index);
    void chart_cursor_line_signal(int index);
    void fft_windows_type_signal(int position);
    void save_data_signal();

public slots:
    void combobox_handle_slot(int index);
    void combobox_handle_slot(const QString &text);
    void button_handle_slot(bool checked);

private:
    void hide_function_tab_bar();
    void init_from_description();
    void connect_controls();
    void load_help_notes();
    QMap<QString, page_value_rule> page_rules() const;

    std::unique_ptr<spectrum_panel_form> form;
    raw_sample_controls controls;
    read_back_filter filter;
    int run = 1;
    // The box shows "Hanning" from the start; the remembered window is the same.
    int window_position = hanning_position;
};
