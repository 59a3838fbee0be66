#pragma once

#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/lock_in_math.h"
#include "model/measurement_records.h"
#include "model/newest_config_block.h"
#include "lockin/tool_window_table.h"
#include "toolkit/chart_cursors.h"
#include "tools/analyser/gather_start.h"
#include "tools/analyser/report_lateness.h"
#include "tools/analyser/report_order.h"
#include "tools/analyser/reported_captures.h"
#include "tools/spectrum/spectrum_block.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <deque>
#include <optional>

class QCPGraph;
class QWidget;
class spectrum_menu;

// The demodulator spectrum window's model: its copy of the instrument
// description, the settings the side panel sends (run state, records per
// spectrum N, source, cursors, window), the window tables, the records
// gathered toward the next spectrum and the settings page "spectrum".
class spectrum_ui_manager : public QObject
{
    Q_OBJECT

public:
    // What a source text names: a component of one demodulator's records.
    enum component_kind { r_component = 0, x_component, y_component, theta_component, xy_component, no_component };
    struct source {
        component_kind kind = no_component;
        int demodulator = -1; // index 0..7 into the records' arrays; -1 for none
    };

    explicit spectrum_ui_manager(QObject *parent);

    // Takes a copy of the process-wide description; true when it is valid
    // and lists spectrum sources, the condition for a panel.
    bool description_update();
    const instrument_description &description() const { return description_copy; }

    // The side panel: made from the description inside the container (and
    // its layout), scheduled for deletion, its page switched. Creating one
    // also gives the settings their start values, the window the panel's.
    void spectrum_menu_create(QWidget *container);
    void spectrum_menu_destroy();
    spectrum_menu *menu() const;
    void spectrum_menu_page_switch(int page);
    void save_path_show(const QString &path);

    bool is_running() const { return chart_running; }
    int length() const { return records_per_spectrum; }
    QString source_text() const { return source_name; }
    int cursor_type() const { return cursor_type_index; }
    int window_position() const { return window_index; }
    int gathered() const { return block.size(); }
    // The whole blocks held: waiting for their report or to be drawn.
    int blocks_held() const { return waiting.held(); }
    // Stop and Run each start the block again: records of before a stop
    // never join those of after it, and no block that waits is drawn.
    void set_running(bool running);
    // Records were left out (the window out of sight): the block starts again.
    void restart_block();
    // The records about to be gathered hold the place where the instrument
    // took a command the console wrote that changes what they measure (a
    // rate or an input's kind): a block the store's report drops from now
    // on, before or after that place, went by the console's write.
    void write_ahead();
    // The records from now on follow that place: the block starts again,
    // and gathers only from the first report after it.
    void records_anew();
    // A tick of the window, in sight or not: the reports' interval is
    // counted in ticks.
    void tick();
    void set_length(int records);
    void set_source(const QString &text) { source_name = text; }
    void set_cursor_type(int type) { cursor_type_index = type; }
    void set_cursor_line(int line) { cursor_line_index = line; }
    void set_window_position(int position) { window_index = position; }

    // Gathers records[first, end) of the current source toward a block of
    // N, whose records stand at `places`; a whole block waits for the
    // instrument's first report after its last record (reported_captures),
    // and is confirmed once that report shows the block's rate and kind, or
    // goes. The confirmed blocks give their spectra in order, one a call (a
    // tick), each only while the store still reports its rate and kind. A
    // block holds one stretch at one record rate and one kind of the
    // source's signal input (spectrum_block), all sent after the report it
    // took them from; a report of another rate or kind of the same input
    // drops the block begun before it. X+iY: N points centred on 0 Hz; the
    // other components N/2 points from 0 Hz. Records of a source that names
    // no demodulator component are not gathered; a block without a valid
    // record rate is dropped. The frequency axis is the rate the block's
    // time stamps show, which the store's may not yet be.
    std::optional<lock_in_math::spectrum_result> spectrum_compute(const QVector<rxy_measure_info_t> &records,
                                                                  const report_order::taken &places, int first,
                                                                  int end);
    // The caption over the chart of a running window, empty for none: what
    // it waits for of the instrument while it has drawn nothing since the
    // block started, or once a whole block has waited for its report
    // clearly longer than the reports' interval (report_lateness); else why
    // the last block went, until the next spectrum is drawn.
    QString caption() const;

    // The component and demodulator a source text names ("X+iY Demod2").
    static source source_parse(const QString &text);
    // The unit of the spectrum drawn last: "V" or "A" for X, Y, R and X+iY
    // as the owning signal input was set for its records, "°" for Theta.
    // Before the first, the unit of the one to come, as the store reports
    // the input now ("V" for a source that names nothing).
    QString value_unit() const;
    // The oldest spectrum computed and not yet drawn is drawn now: the unit
    // becomes its own. The drawing comes after the tick that computed it,
    // so the axis and the read-out change with the spectrum they describe.
    void spectrum_drawn();
    void graph_units_update(QCPGraph *graph) const;
    void cursor_readout_update(int cursor_type, const chart_cursors &cursors, cursor_readout &readout) const;

    // The settings page of a user from and into the panel; nothing without
    // one. The save gives the store's result.
    bool spectrum_page_save(const QString &user) const;
    void spectrum_page_load(const QString &user);

private:
    std::optional<double> record_rate_hz(int divider) const;
    // The rate the records of a complete block were taken at.
    std::optional<double> block_rate_hz(const spectrum_block &whole) const;
    std::optional<lock_in_math::spectrum_result> spectrum_of(const spectrum_block &whole, const source &named);
    // Every block gathered or waiting goes; the next gathers from the
    // store's newest report on.
    void start_afresh();
    // The block follows the setting the store reports; where the report
    // shows another rate or kind of the input the block's records came
    // from, the records held went: true then, and the block gathers from
    // `after_report` on. A source of another input the user picked keeps,
    // untold, only the blocks gathered while that input held the kind
    // reported (kind_kept_since).
    bool follow_report(const source &named, const spectrum_block::setting &reported,
                       const report_order::place &after_report);
    // Notes where each signal input's kind changed, as the counted report
    // shows it; its records begin at `after_report`.
    void follow_input_kinds(const newest_config_block::entry &counted, const report_order::place &after_report);
    // The blocks, whole or gathering, that began before `from` go; the
    // block gathers from there on.
    void keep_from(const report_order::place &from);
    // How many whole blocks of `records` are kept (see the definition).
    static int blocks_kept(int records);
    // The caption's words for `count` blocks, the first of `at`, that the
    // report of `reported` dropped.
    QString dropped_text(const spectrum_block::setting &at, const spectrum_block::setting &reported,
                         int count) const;
    // The record rate the store reports now and the source's input kind
    // as the `counted` report shows it.
    spectrum_block::setting reported_setting(const source &named, const newest_config_block::entry &counted) const;
    // The signal input (0 or 1) whose records a demodulator's are.
    int owning_input(int demodulator) const;
    // The signal input whose kind a source's values follow; -1 for none.
    int kind_input(const source &named) const;
    // The unit of a source's values with its signal input of `input_kind`.
    static QString unit_of(const source &named, int input_kind);

    device_state_store store;
    QPointer<spectrum_menu> panel;
    bool chart_running = false;
    int records_per_spectrum = 8192;
    QString source_name;
    int cursor_type_index = 0;
    int cursor_line_index = 0;
    int window_index = 1;
    instrument_description description_copy;
    lock_in_math math{true};
    spectrum_block block;
    // Where the block's first record stood.
    report_order::place block_first;
    struct placed_block {
        spectrum_block block;
        report_order::place first;
    };
    reported_captures<placed_block, spectrum_block::setting> waiting{blocks_kept(records_per_spectrum)};
    gather_start start;
    report_lateness lateness{decltype(waiting)::slowest_report_ms /
                             tool_window_figures_of(tool_window_kind::spectrum).tick_period_ms};
    // The signal input whose kind the block's setting holds; -1 for none.
    int block_input = -1;
    // Each signal input's kind as the counted report showed it last, and the
    // first place whose records were surely taken at that kind.
    struct input_kind_held {
        int kind = -1;
        report_order::place since;
    };
    input_kind_held kind_kept_since[newest_config_block::kept_inputs];
    // A spectrum was drawn since the block last started afresh; and why the
    // last block went, if one did since.
    bool drawn_since_start = false;
    QString dropped_because;
    // The console wrote a rate or the kind of an input, and the report
    // after the write has not come: a block that report drops went by the
    // write.
    bool write_reported = true;
    // The unit of the spectrum drawn last; empty until one is. The chart
    // keeps a spectrum until the next, across a kind change.
    QString drawn_unit;
    // The units of the spectra computed and not yet drawn, oldest first.
    std::deque<QString> units_to_draw;
};
