#pragma once

#include "tools/analyser/spectrum_panel.h"

#include "model/option_index_map.h"
#include "model/page_value_rule.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The demodulator spectrum window's settings side panel. Page 0 sets run or
// stop, the length, the source (a component of one demodulator), the cursors
// and the FFT window; page 1 the recording. It sends no instrument command:
// every choice is a signal to the window, and the panel keeps the values
// that the window saves as its settings page.
class spectrum_menu : public spectrum_panel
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
    static constexpr int start_points = 4096;

    spectrum_menu(QWidget *parent, const panel_description &description);
    ~spectrum_menu() override;

    // Kinds 0 to 5 go to their setters; kind 6 shows the recording file's
    // path as plain text.
    void set_parameter_value(const QString &text, int kind);
    // Applies a loaded settings page in ascending key order, its values
    // checked by their keys' rules first (an invalid one is skipped and
    // logged); each applied setting emits its signal.
    void apply_page_settings(const QMap<QString, QString> &page);

    // The setters of the length and source rows: each remembers the value,
    // shows it quietly and emits its signal. A value the panel cannot show (a
    // source outside the list, a length of no instrument size) is ignored.
    void set_sample_length(int points);
    void set_wave_source(int index);

    int sample_length() const { return points; }
    int wave_source() const { return source; }
    QString wave_source_text() const;

signals:
    // The panel's command_signal is never emitted: it sends no command.
    void chart_display_source_signal(QString source);
    // Records each transform takes: twice the length the box lists.
    void chart_display_length_signal(int records);

public slots:
    void combobox_handle_slot(int set_value);

private:
    void init_from_description();
    void connect_controls();
    void load_help_notes();
    QMap<QString, page_value_rule> page_rules() const;

    panel_description lists;
    option_index_map source_map;
    int points = start_points;
    int source = 0;
};
