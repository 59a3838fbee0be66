#pragma once

#include <QSize>

// What the AUX output panel and its twin, the CH output panel, differ in:
// their form's names and sizes, their row count, the parameter codes of
// their commands, their help-note section and their settings-page keys.
struct output_panel_figures {
    // Form.
    const char *form_name;     // object name of the panel widget
    const char *prefix;        // of every control's object name, e.g. "aux_out_"
    QSize size;                // initial size
    int rows;                  // channel rows, numbered 1 .. rows in the names
    const char *heading_name;  // the panel heading label
    const char *heading_text;
    int heading_width;
    const char *row_text;      // row name, "%1" the row number
    int column_top_margin;     // above the heading row
    bool spacer_below_rows;    // takes the extra height below the last row

    // Commands (parameter codes of make_parameter_command).
    int source_code;
    int dc_code;
    int sensitivity_code;
    int offset_code;
    int expand_code;

    const char *help_section;  // of ":/notes/aux_inout_notes.json"
    // Settings pages: application "aux", this function, one page per row
    // with the keys stem + "source", "voltage", "offset", "expand",
    // "sensitivity".
    const char *page_function;
    const char *page_key_stem;
};
