/*
 * Keeps the spectrum panel's choices and announces each change. A choice made in a box, read from
 * a settings page or passed in as text ends in the same setter, which for length and source checks
 * the value, remembers it, shows it without setting off the box's own signal, and then emits.
 * Sources have two numberings, the index in the instrument's list and the row in the box, and
 * source_map converts between them. Start values are emitted during construction, before a caller
 * can connect, so the caller must set the same ones itself.
 */
#include "tools/spectrum/spectrum_menu.h"

#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QTextEdit>

#include <limits>

namespace {

using tools = lock_in_component_tools;

const QString page_name = QStringLiteral("spectrum");
// These keys must match those spectrum_ui_manager::spectrum_page_save writes, or a saved setting
// is not applied on load.
const QString cursor_line_key = QStringLiteral("spectrum_cursor_line");
const QString cursor_type_key = QStringLiteral("spectrum_cursor_type");
const QString length_key = QStringLiteral("spectrum_length");
const QString source_key = QStringLiteral("spectrum_source");
const QString window_key = QStringLiteral("spectrum_window");

const spectrum_panel_form::options form_options{
    "spectrum_menu", false,
    {QStringLiteral("Off"), QStringLiteral("Voltage"), QStringLiteral("Frequency"), QStringLiteral("Both")}};

} // namespace

spectrum_menu::spectrum_menu(QWidget *parent, const panel_description &description)
    : spectrum_panel(parent, form_options), lists(description), source_map(description.wave_sources)
{
    // The boxes are filled before they are connected, so that filling them cannot come back
    // through combobox_handle_slot.
    init_from_description();
    connect_controls();
    load_help_notes();
}

spectrum_menu::~spectrum_menu() = default;

void spectrum_menu::set_parameter_value(const QString &text, int kind)
{
    // Handled before the conversion, because a path is no number and would be dropped there.
    if (kind == save_path_kind) {
        form->save_path_text_tab->setPlainText(text);
        return;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    // Text that is not wholly a number, such as "12a", changes nothing. Ranges are left to the
    // setters.
    if (!ok)
        return;
    switch (kind) {
    case run_kind:
        set_run_state(value);
        break;
    case length_kind:
        set_sample_length(value);
        break;
    case source_kind:
        set_wave_source(value);
        break;
    case cursor_type_kind:
        set_cursor_type(value);
        break;
    case cursor_line_kind:
        set_cursor_line(value);
        break;
    case window_kind:
        set_fft_window(value);
        break;
    default:
        break;
    }
}

void spectrum_menu::apply_page_settings(const QMap<QString, QString> &page)
{
    const QMap<QString, QString> checked = page_value_rule::checked_page(page, page_rules(), page_name);
    for (auto entry = checked.cbegin(); entry != checked.cend(); ++entry) {
        const QString &key = entry.key();
        // Needs no check of its own: a length name that is no number gives 0, which
        // set_sample_length ignores.
        const int value = entry.value().toInt();
        if (key == cursor_line_key)
            set_cursor_line(value);
        else if (key == cursor_type_key)
            set_cursor_type(value);
        else if (key == length_key)
            set_sample_length(value);
        else if (key == source_key)
            set_wave_source(value);
        else if (key == window_key)
            set_fft_window(value);
    }
}

void spectrum_menu::set_sample_length(int shown_points)
{
    // The upper bound keeps the doubling below within int: the largest length let through is
    // 1073741823, and twice that is 2147483646.
    if (shown_points < 1 || shown_points > std::numeric_limits<int>::max() / 2)
        return;
    points = shown_points;
    tools::set_combobox_text_quiet(QString::number(shown_points), form->sample_length_value_tab_combobox);
    // The window is told records, not points: 4096 shown means 8192 records for each transform.
    emit chart_display_length_signal(2 * shown_points);
}

void spectrum_menu::set_wave_source(int index)
{
    // An index without a row is turned away before anything changes; the list access below relies
    // on this, as at() needs an index inside the list.
    const int row = source_map.row_of_index(index);
    if (row < 0)
        return;
    source = index;
    tools::set_combobox_index_quiet(row, form->trigger_source_value_tab_combobox);
    // The name is sent, not the index, because the model reads the component and demodulator from
    // it: "R Demod2" becomes R of demodulator 1, counted from 0.
    emit chart_display_source_signal(lists.wave_sources.at(index));
}

QString spectrum_menu::wave_source_text() const
{
    // Empty when the remembered source has no row, as with an empty source list, where the start
    // value 0 names nothing.
    return source_map.row_of_index(source) < 0 ? QString() : lists.wave_sources.at(source);
}

void spectrum_menu::combobox_handle_slot(int set_value)
{
    // The sender tells which box changed, so this works only when reached through a signal.
    const QObject *box = sender();
    if (box == form->sample_length_value_tab_combobox) {
        bool ok = false;
        const int shown_points = form->sample_length_value_tab_combobox->itemText(set_value).toInt(&ok);
        // A cleared box reports row -1, whose text is empty and converts to no number, so the
        // length stays.
        if (ok)
            set_sample_length(shown_points);
    } else if (box == form->trigger_source_value_tab_combobox) {
        set_wave_source(source_map.index_of_row(set_value));
    } else {
        // The cursor and window boxes are handled by the base panel.
        shared_box_changed(box, set_value);
    }
}

void spectrum_menu::init_from_description()
{
    set_run_state(0);
    tools::set_combobox_items_quiet(lists.sample_lengths, form->sample_length_value_tab_combobox);
    set_sample_length(start_points);
    tools::set_combobox_items_quiet(source_map.rows(), form->trigger_source_value_tab_combobox);
    // The setter takes an index, so the first row is converted rather than passed as 0.
    set_wave_source(source_map.index_of_row(0));
    set_cursor_type(0);
    set_cursor_line(0);
}

void spectrum_menu::connect_controls()
{
    // The overload with the row number is chosen, since the slot looks up texts and indexes by
    // row.
    for (QComboBox *box : {form->sample_length_value_tab_combobox, form->trigger_source_value_tab_combobox,
                           form->cursor_type_value_tab_combobox, form->cursor_line_value_tab_combobox,
                           form->fft_window_value_combobox})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &spectrum_menu::combobox_handle_slot);
    connect_buttons();
}

void spectrum_menu::load_help_notes()
{
    show_help_notes(QStringLiteral("Spectrum"), {
        {"Save", "save_file_button_tab"},
        {"Sample Length", "sample_length_value_tab_combobox"},
        {"Wave Source", "trigger_source_value_tab_combobox"},
        {"Cursor Type", "cursor_type_value_tab_combobox"},
        {"Cursor Line", "cursor_line_value_tab_combobox"},
        {"Fft Window", "fft_window_value_combobox"},
    });
}

// Each rule fits the form its value is saved in: the length as the number of points, so by its
// name in the list, the source as its index. Window positions count from 0, so the highest is one
// below their number.
QMap<QString, page_value_rule> spectrum_menu::page_rules() const
{
    return {
        {cursor_line_key, page_value_rule::integer(0, 1)},
        {cursor_type_key, page_value_rule::integer(0, 3)},
        {length_key, page_value_rule::option_name(lists.sample_lengths)},
        {source_key, page_value_rule::option_index(lists.wave_sources)},
        {window_key, page_value_rule::integer(0, window_positions - 1)},
    };
}
