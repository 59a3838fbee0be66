#pragma once

#include "tools/analyser/spectrum_panel_form.h"

#include "toolkit/help_note_store.h"

#include <QString>
#include <QWidget>

#include <initializer_list>
#include <memory>

// What the FFT and spectrum side panels do alike: the hidden page tabs, run
// or stop, the cursor and FFT-window boxes, "Save Data" and the help notes.
// Each setter remembers the value, shows it quietly and emits its signal. A
// panel adds its length, source and, for the FFT, rate rows.
class spectrum_panel : public QWidget
{
    Q_OBJECT

public:
    // Window positions in the list: 0 Rectangular, 1 Hanning, 2 Blackman, 3 Hamming.
    static constexpr int window_positions = 4;
    static constexpr int hanning_position = 1;

    ~spectrum_panel() override;

    void set_function_page(int page);

    void set_run_state(int state);
    void set_cursor_type(int index);
    void set_cursor_line(int index);
    // A position outside the list is ignored.
    void set_fft_window(int position);

    bool run_state() const { return run != 0; }
    int cursor_type() const { return cursor_type_index; }
    int cursor_line() const { return cursor_line_index; }
    int fft_window() const { return window_position; }

signals:
    void command_signal(QString command);
    void chart_active_signal(bool active);
    void chart_cursor_type_signal(int index);
    void chart_cursor_line_signal(int index);
    void fft_windows_type_signal(int position);
    void save_data_signal();

public slots:
    void button_handle_slot(bool checked);

protected:
    // Builds the form and hides its page tabs, page 0 shown.
    spectrum_panel(QWidget *parent, const spectrum_panel_form::options &choice);

    // A cursor or FFT-window box took the index; false for any other box.
    bool shared_box_changed(const QObject *box, int index);
    // Connects the run/stop and "Save Data" buttons.
    void connect_buttons();
    // The section's notes of the scope resource as the named controls' tool tips.
    void show_help_notes(const QString &section, std::initializer_list<help_note_store::note_tip> tips);

    std::unique_ptr<spectrum_panel_form> form;

private:
    int run = 0;
    int cursor_type_index = 0;
    int cursor_line_index = 0;
    // The box shows "Hanning" from the start; the remembered window is the same.
    int window_position = hanning_position;
};
