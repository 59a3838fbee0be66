#pragma once

#include "tools/analyser/raw_sample_controls.h"
#include "tools/oscilloscope/osci_menu_form.h"

#include "model/component_description.h"
#include "toolkit/read_back_filter.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <limits>
#include <memory>

struct measure_unit_t;

// The oscilloscope's settings side panel. Page 0 sets the raw-sample stream
// (run/stop, rate, length, source) and the software trigger (edge, level)
// and cursors; page 1 holds the measurement tiles; page 2 the recording.
// The user's rate, length and source choices become command texts; the
// trigger and cursor choices only signals to the window, which keeps them.
// The panel never writes the parameter store: it shows what the window reads
// back from it, a value that differs only at its sixth report in a row.
class osci_menu : public QWidget
{
    Q_OBJECT

public:
    struct description_record {
        double adc_clock_hz = 0;
        raw_sample_controls::lists options;
        // What a typed trigger level, in volts, is clamped to.
        component_description level_range{{}, {}, -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::infinity(), QStringLiteral("V")};
    };

    // Read-back kinds: what the window offers from the parameter store.
    enum readback_kind {
        readback_rate_divider = 1,
        readback_length = 2, // as the instrument counts it, twice the points
        readback_source = 3,
        readback_edge = 4,
        readback_level = 5,
        readback_input_kind = 9, // the source setting of the selected signal input
    };
    static constexpr int save_path_kind = 8;

    osci_menu(QWidget *parent, const description_record &panel_description);
    ~osci_menu() override;

    void set_function_page(int page);
    // True when the offered value is now shown.
    bool readback_parameter_value(double value, int kind);
    // Kind 8: the path of the recording file, shown as plain text.
    void set_parameter_value(const QString &text, int kind);
    // Applies a loaded settings page, its values checked by their keys'
    // rules first (an invalid one is skipped and logged). Trigger and cursor
    // settings take effect at once; the returned text holds the length, rate
    // and source commands, each followed by ";", for the window to send.
    QString apply_page_settings(const QMap<QString, QString> &page);

    // Measurement tiles: a new one below the newest, their kinds newest first,
    // and values written newest first (the list is consumed; an invalid value
    // leaves its tile as it is).
    void add_measure_unit(int kind);
    QList<int> measure_unit_kinds() const;
    void show_measure_values(QList<QPair<QVariant, QString>> &values);

    // The setters: each remembers the value, shows it quietly and emits its
    // chart signal (none for rate and length).
    void set_run_state(int state);
    void set_rate_divider(int divider);
    void set_sample_length(int points);
    void set_trigger_source(int index);
    void set_trigger_edge(int index);
    void set_trigger_level(double level);
    void set_cursor_type(int index);
    void set_cursor_line(int index);

    bool run_state() const { return run != 0; }
    QString source_text() const { return controls.source_text(); }
    // The rate, length and source the boxes show, which the chart waits for.
    const raw_sample_controls &sample_controls() const { return controls; }

signals:
    void command_signal(QString command);
    void chart_active_signal(bool active);
    void chart_trigger_source_signal(QString source);
    void chart_trigger_edge_signal(int index);
    void chart_trigger_level_signal(double level);
    void chart_cursor_type_signal(int index);
    void chart_cursor_line_signal(int index);
    void new_measure_signal();
    void save_data_signal();

public slots:
    void combobox_handle_slot(int index);
    void edit_handle_slot();
    void button_handle_slot(bool checked);
    void monitor_measure_unit_delete_slot();
    void combobox_handle_slot(const QString &text);
    // A pick in the rate or length box, the row shown or another.
    void combobox_repick_slot(int index);

private:
    void hide_function_tab_bar();
    void init_from_description();
    void connect_controls();
    void load_help_notes();
    QMap<QString, page_value_rule> page_rules() const;

    std::unique_ptr<osci_menu_form> form;
    raw_sample_controls controls;
    // Edge and level as shown, for their read-back.
    read_back_filter filter;
    int run = 1;
    int edge = 0;
    double level = 0;
    std::unique_ptr<measure_unit_t> measure_head;
    component_description level_range;
    measure_unit_t *last_measure_unit;
};
