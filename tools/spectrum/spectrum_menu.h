#pragma once

#include "tools/analyser/spectrum_panel_form.h"

#include "model/option_index_map.h"
#include "model/page_value_rule.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

// The demodulator spectrum window's settings side panel. Page 0 sets run or
// stop, the length, the source (a component of one demodulator), the cursors
// and the FFT window; page 1 the recording. It sends no instrument command:
// every choice is a signal to the window, and the panel keeps the values
// that the window saves as its settings page.
class spectrum_menu : public QWidget
{
    Q_OBJECT

public:
    struct panel_description {
        QStringList sample_lengths; // points shown; the window takes twice as many records
        QStringList wave_sources;   // "X+iY Demod1", "R Demod1", ...
    };

    // set_parameter_value kinds.
    enum parameter_kind {
        run_kind = 0,
        length_kind = 1,
        source_kind = 2,
        cursor_type_kind = 3,
        cursor_line_kind = 4,
        window_kind = 5,
        save_path_kind = 6,
    };
    // Window positions in the list: 0 Rectangular, 1 Hanning, 2 Blackman, 3 Hamming.
    static constexpr int window_positions = 4;
    static constexpr int start_points = 4096;

    spectrum_menu(QWidget *parent, const panel_description &description);
    ~spectrum_menu() override;

    void set_function_page(int page);
    // Kinds 0 to 5 go to their setters; kind 6 shows the recording file's
    // path as plain text.
    void set_parameter_value(const QString &text, int kind);
    // Applies a loaded settings page in ascending key order, its values
    // checked by their keys' rules first (an invalid one is skipped and
    // logged); each applied setting emits its signal.
    void apply_page_settings(const QMap<QString, QString> &page);

    // The setters: each remembers the value, shows it quietly and emits its
    // signal. A value the panel cannot show (a source outside the list, a
    // length of no instrument size, an unknown window) is ignored.
    void set_run_state(int state);
    void set_sample_length(int points);
    void set_wave_source(int index);
    void set_cursor_type(int index);
    void set_cursor_line(int index);
    void set_fft_window(int position);

    bool run_state() const { return run != 0; }
    int sample_length() const { return points; }
    int wave_source() const { return source; }
    QString wave_source_text() const;
    int cursor_type() const { return cursor_type_index; }
    int cursor_line() const { return cursor_line_index; }
    int fft_window() const { return window_position; }

signals:
    // Declared for the analyser panels' common interface; never emitted.
    void command_signal(QString command);
    void chart_active_signal(bool active);
    void chart_display_source_signal(QString source);
    // Twice the points shown: the records per spectrum.
    void chart_display_length_signal(int records);
    void chart_cursor_type_signal(int index);
    void chart_cursor_line_signal(int index);
    void fft_windows_type_signal(int position);
    void save_data_signal();

public slots:
    void combobox_handle_slot(int set_value);
    void button_handle_slot(bool checked);

private:
    void hide_function_tab_bar();
    void init_from_description();
    void connect_controls();
    void load_help_notes();
    QMap<QString, page_value_rule> page_rules() const;

    std::unique_ptr<spectrum_panel_form> form;
    panel_description lists;
    option_index_map source_map;
    int run = 0;
    int points = start_points;
    int source = 0;
    int cursor_type_index = 0;
    int cursor_line_index = 0;
    // The box shows "Hanning" from the start; the remembered window is the same.
    int window_position = 1;
};
