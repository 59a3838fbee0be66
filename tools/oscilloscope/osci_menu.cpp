/*
 * Connects the panel's widgets with the raw-sample controls and with the signals the window
 * listens to. Trigger and cursor values have one setter each, which shows the value and emits its
 * chart signal; user edits and loaded pages go through these setters, as do accepted edge and
 * level read-backs. Rate, length and source choices are handed to `controls`, which answers with a
 * command text that is emitted only when not empty. Start values are set before the widgets are
 * connected, so construction sends no command. Measurement tiles form a chain linked backwards
 * from last_measure_unit to a head that is no tile.
 */
#include "tools/oscilloscope/osci_menu.h"

#include "model/component_description.h"
#include "toolkit/help_note_store.h"
#include "toolkit/line_edit_commit.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/lock_in_numeric_monitor_tools.h"
#include "toolkit/measure_unit_t.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <cmath>
#include <limits>

namespace {

using tools = lock_in_component_tools;
using tiles = lock_in_numeric_monitor_tools;

// Sample length in points that the panel shows at start.
constexpr int start_points = 16384;
// Highest kind that gets a value written. It equals min_mode, the last real mode of measure_menu;
// 9 there is none_mode.
constexpr int last_measure_kind = 8;

const QString page_name = QStringLiteral("oscillsocpe");
// The keys are matched letter for letter against those of a loaded page, so respelling one makes
// entries under the old spelling go unrecognised.
const QString key_prefix = QStringLiteral("oscillscope_");
const QString cursor_line_key = QStringLiteral("oscillscope_cursor_line");
const QString cursor_type_key = QStringLiteral("oscillscope_cursor_type");
const QString edge_key = QStringLiteral("oscillscope_edge");
const QString level_key = QStringLiteral("oscillscope_level");
const QString source_key = QStringLiteral("oscillscope_source");

// The head of the tile chain stands where the first tile's predecessor
// would, so the tile of index k lands at y = 44 + 35 k.
constexpr int measure_head_x = 10;
constexpr int measure_head_y = 9;

// An integer read-back value; nothing for one that no int holds.
bool as_int(double value, int &out)
{
    // The finite test is needed for NaN, which would pass both comparisons. The range test keeps
    // the conversion below defined, as casting a double outside int's range is not.
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    // Truncates toward zero: 2.9 becomes 2.
    out = int(value);
    return true;
}

// Lets the form be complete inside the initializer list: `controls` takes its combo boxes from it,
// so `form` must stay declared before `controls` in the class.
std::unique_ptr<osci_menu_form> built_form(QWidget *panel)
{
    auto form = std::make_unique<osci_menu_form>();
    form->setup_ui(panel);
    return form;
}

} // namespace

osci_menu::osci_menu(QWidget *parent, const description_record &panel_description)
    : QWidget(parent),
      form(built_form(this)),
      controls(form->sample_rate_value_tab_combobox, form->sample_length_value_tab_combobox,
               form->trigger_source_value_tab_combobox, panel_description.options, panel_description.adc_clock_hz),
      measure_head(std::make_unique<measure_unit_t>()),
      level_range(panel_description.level_range)
{
    // Start values come before connect_controls(), so filling the boxes triggers no slot. The
    // chart signals the setters emit here reach nobody, since no one can have connected to the
    // panel yet.
    hide_function_tab_bar();
    init_from_description();
    connect_controls();
    measure_head->x = measure_head_x;
    measure_head->y = measure_head_y;
    // With no tile yet the chain's end is the head itself, so the first append has a predecessor
    // to take its position from.
    last_measure_unit = measure_head.get();
    load_help_notes();
}

// Defined here because the header only forward-declares measure_unit_t, and unique_ptr needs the
// complete type to delete it.
osci_menu::~osci_menu() = default;

void osci_menu::set_function_page(int page)
{
    form->tool_bar_function_tab_widget->setCurrentIndex(page);
}

// Offers one value to whatever shows that kind. Integer kinds are refused when no int holds the
// value. Edge and level pass the filter together with the value now shown, and only an accepted
// one reaches its setter. An unknown kind returns false.
bool osci_menu::readback_parameter_value(double value, int kind)
{
    int whole = 0;
    switch (kind) {
    case readback_rate_divider:
        return as_int(value, whole) && controls.offer_rate_divider(whole);
    // The number is passed on in the instrument's own count, twice the points: 16384 points arrive
    // here as 32768.
    case readback_length:
        return as_int(value, whole) && controls.offer_reported_length(whole);
    case readback_source: {
        if (!as_int(value, whole))
            return false;
        const std::optional<QString> source = controls.offer_trigger_source(whole);
        if (source)
            emit chart_trigger_source_signal(*source);
        return source.has_value();
    }
    case readback_edge:
        if (!as_int(value, whole) || !filter.offer(readback_edge, 0, edge, whole))
            return false;
        set_trigger_edge(whole);
        return true;
    case readback_level:
        if (!filter.offer(readback_level, 0, level, value))
            return false;
        set_trigger_level(value);
        return true;
    case readback_input_kind:
        if (!as_int(value, whole) || !controls.offer_input_kind(whole))
            return false;
        // Read after the offer, so the signal carries the source text as the box shows it with the
        // new input kind.
        emit chart_trigger_source_signal(form->trigger_source_value_tab_combobox->currentText());
        return true;
    default:
        return false;
    }
}

void osci_menu::set_parameter_value(const QString &text, int kind)
{
    if (kind == save_path_kind)
        form->save_path_text_tab->setPlainText(text);
}

// Walks the checked entries in ascending key order, as QMap keeps them, so the commands are joined
// in that order as well.
QString osci_menu::apply_page_settings(const QMap<QString, QString> &page)
{
    const QMap<QString, QString> checked = page_value_rule::checked_page(page, page_rules(), page_name);
    QString commands;
    for (auto entry = checked.cbegin(); entry != checked.cend(); ++entry) {
        const QString &key = entry.key();
        const QString &value = entry.value();
        if (key == cursor_line_key) {
            set_cursor_line(value.toInt());
        } else if (key == cursor_type_key) {
            set_cursor_type(value.toInt());
        } else if (key == edge_key) {
            set_trigger_edge(value.toInt());
        } else if (key == level_key) {
            set_trigger_level(value.toDouble());
        } else {
            commands += controls.page_value_command(key_prefix, key, value);
            // The source is the one key handled twice: its command joins the returned text, and
            // the setter updates the panel and tells the chart at once.
            if (key == source_key)
                set_trigger_source(value.toInt());
        }
    }
    return controls.page_commands_sent(commands);
}

// Appends behind the newest tile and keeps the returned end of the chain, from which the layout
// and later walks start.
void osci_menu::add_measure_unit(int kind)
{
    last_measure_unit =
        tiles::append_measure_unit(tiles::create_measure_unit(kind, form->measure_widget), last_measure_unit);
    tiles::layout_measure_units(form->measure_widget, last_measure_unit);
    if (last_measure_unit->close_button)
        connect(last_measure_unit->close_button, &QPushButton::clicked, this,
                &osci_menu::monitor_measure_unit_delete_slot);
}

// Newest first: adding kind 0 and then kind 4 gives {4, 0}. The walk ends at the head, known by
// its index of -1. Values passed to show_measure_values() must keep this same order.
QList<int> osci_menu::measure_unit_kinds() const
{
    QList<int> kinds;
    for (const measure_unit_t *unit = last_measure_unit; unit && unit->index != -1; unit = unit->previous)
        kinds.append(unit->kind);
    return kinds;
}

void osci_menu::show_measure_values(QList<QPair<QVariant, QString>> &values)
{
    for (measure_unit_t *unit = last_measure_unit; unit && unit->index != -1 && !values.isEmpty();
         unit = unit->previous) {
        // One entry is taken per tile even if it is not shown; skipping the take would shift every
        // later value onto the wrong tile. With too few values the oldest tiles keep their text,
        // and surplus values stay in the list.
        const QPair<QVariant, QString> measured = values.takeFirst();
        if (unit->kind >= 0 && unit->kind <= last_measure_kind && measured.first.isValid() && unit->value_label)
            tools::show_si_value_label(measured.first.toDouble(), measured.second, unit->value_label);
    }
}

void osci_menu::set_run_state(int state)
{
    run = state;
    tools::set_checked_quiet(state, form->chart_wave_run_stop_button);
    emit chart_active_signal(state != 0);
}

void osci_menu::set_rate_divider(int divider)
{
    controls.set_rate_divider(divider);
}

void osci_menu::set_sample_length(int points)
{
    controls.set_sample_length(points);
}

void osci_menu::set_trigger_source(int index)
{
    if (const std::optional<QString> source = controls.set_trigger_source(index))
        emit chart_trigger_source_signal(*source);
}

// The stored edge is what the next read-back is compared with, so every change of the box has to
// pass through here.
void osci_menu::set_trigger_edge(int index)
{
    edge = index;
    tools::set_combobox_index_quiet(index, form->trigger_edge_value_tab_combobox);
    emit chart_trigger_edge_signal(index);
}

void osci_menu::set_trigger_level(double value)
{
    level = value;
    tools::show_voltage(value, form->trigger_level_value_tab_edit);
    emit chart_trigger_level_signal(value);
}

void osci_menu::set_cursor_type(int index)
{
    tools::set_combobox_index_quiet(index, form->cursor_type_value_tab_combobox);
    emit chart_cursor_type_signal(index);
}

void osci_menu::set_cursor_line(int index)
{
    tools::set_combobox_index_quiet(index, form->cursor_line_value_tab_combobox);
    emit chart_cursor_line_signal(index);
}

// Finds the box through sender(), so it works only when run by a signal. Edge and cursor choices
// leave the command empty, and nothing is sent for them.
void osci_menu::combobox_handle_slot(int index)
{
    const QObject *box = sender();
    QString command;
    if (box == form->sample_rate_value_tab_combobox)
        command = controls.choose_rate(index);
    else if (box == form->sample_length_value_tab_combobox)
        command = controls.choose_length(index);
    else if (box == form->trigger_edge_value_tab_combobox)
        set_trigger_edge(index);
    else if (box == form->cursor_type_value_tab_combobox)
        set_cursor_type(index);
    else if (box == form->cursor_line_value_tab_combobox)
        set_cursor_line(index);
    if (!command.isEmpty())
        emit command_signal(command);
}

// Connected to activated, which also fires when the user picks the row already shown;
// currentIndexChanged stays silent then. Picking a different row runs combobox_handle_slot() as
// well.
void osci_menu::combobox_repick_slot(int index)
{
    const QString command = controls.repick(qobject_cast<const QComboBox *>(sender()), index);
    if (!command.isEmpty())
        emit command_signal(command);
}

// The source box: the chosen row's instrument index, then the source and the
// rate of the rate row that now serves it.
void osci_menu::combobox_handle_slot(const QString &)
{
    // Box rows and instrument indexes are separate numberings, so the row is translated first; a
    // negative result means there is no source to set.
    const int index = controls.source_of_row(form->trigger_source_value_tab_combobox->currentIndex());
    if (index < 0)
        return;
    set_trigger_source(index);
    const QString command = controls.choose_source(index);
    if (!command.isEmpty())
        emit command_signal(command);
}

// The level is the window's software trigger: no command, and clamped to
// what the inputs carry. A text that does not read as a level shows the
// level again.
void osci_menu::edit_handle_slot()
{
    QLineEdit *edit = form->trigger_level_value_tab_edit;
    const line_edit_commit typed = line_edit_commit::take(edit, level, level_range);
    if (typed.what == line_edit_commit::outcome::send)
        set_trigger_level(typed.value);
    else if (typed.what == line_edit_commit::outcome::restore)
        tools::show_voltage(level, edit);
    // Focus goes last: losing it can emit editingFinished again, and by then the accepted level is
    // stored and shown.
    tools::clear_focus_if_focused(edit);
}

// Qt toggles a checkable button before it emits clicked, so isChecked() already gives the new run
// state.
void osci_menu::button_handle_slot(bool)
{
    const QObject *button = sender();
    if (button == form->chart_wave_run_stop_button)
        set_run_state(form->chart_wave_run_stop_button->isChecked() ? 1 : 0);
    else if (button == form->save_file_button_tab)
        emit save_data_signal();
    else if (button == form->new_button)
        emit new_measure_signal();
}

// The closed tile may be the newest one, so the returned end must replace last_measure_unit before
// the remaining tiles are laid out and the area's height is set from the result.
void osci_menu::monitor_measure_unit_delete_slot()
{
    last_measure_unit = tiles::remove_measure_unit(sender(), last_measure_unit);
    tiles::set_area_minimum_height(tiles::layout_measure_units(form->measure_widget, last_measure_unit),
                                   form->measure_widget);
}

void osci_menu::hide_function_tab_bar()
{
    form->tool_bar_function_tab_widget->tabBar()->hide();
    form->tool_bar_function_tab_widget->setCurrentIndex(0);
}

// The boxes are filled before values are chosen, so there are rows to select. The source starts at
// the index behind row 0, not at index 0. The zeros below it stand for Rising, 0 V, OFF and
// Single.
void osci_menu::init_from_description()
{
    set_run_state(1);
    controls.fill();
    set_rate_divider(1);
    set_sample_length(start_points);
    set_trigger_source(controls.source_of_row(0));
    set_trigger_edge(0);
    set_trigger_level(0.0);
    set_cursor_type(0);
    set_cursor_line(0);
}

void osci_menu::connect_controls()
{
    // The slot name is overloaded for int and QString, so each connect must say which one it
    // means.
    const auto index_slot = qOverload<int>(&osci_menu::combobox_handle_slot);
    for (QComboBox *box : {form->sample_rate_value_tab_combobox, form->sample_length_value_tab_combobox,
                           form->trigger_edge_value_tab_combobox, form->cursor_type_value_tab_combobox,
                           form->cursor_line_value_tab_combobox})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, index_slot);
    for (QComboBox *box : {form->sample_rate_value_tab_combobox, form->sample_length_value_tab_combobox})
        connect(box, qOverload<int>(&QComboBox::activated), this, &osci_menu::combobox_repick_slot);
    connect(form->trigger_source_value_tab_combobox, &QComboBox::currentTextChanged, this,
            qOverload<const QString &>(&osci_menu::combobox_handle_slot));
    connect(form->trigger_level_value_tab_edit, &QLineEdit::editingFinished, this, &osci_menu::edit_handle_slot);
    for (QPushButton *button : {form->chart_wave_run_stop_button, form->save_file_button_tab, form->new_button})
        connect(button, &QPushButton::clicked, this, &osci_menu::button_handle_slot);
}

// Pairs each note's title with the object name the form gave the widget; renaming a widget there
// means renaming it here too.
void osci_menu::load_help_notes()
{
    help_note_store::set_note_tooltips(help_note_store::load(QString::fromLatin1(help_note_store::scope_notes)),
                                       QStringLiteral("Oscillscope"), {
        {"Chart Run Stop", "chart_wave_run_stop_button"},
        {"Save", "save_file_button_tab"},
        {"Sample Rate", "sample_rate_value_tab_combobox"},
        {"Sample Length", "sample_length_value_tab_combobox"},
        {"Trigger Source", "trigger_source_value_tab_combobox"},
        {"Cursor Type", "cursor_type_value_tab_combobox"},
        {"Cursor Line", "cursor_line_value_tab_combobox"},
        {"Trigger Edge", "trigger_edge_value_tab_combobox"},
        {"Trigger Level", "trigger_level_value_tab_edit"},
        {"Measure New", "new_button"},
    }, this);
}

// Adds the panel's own keys to the rules from `controls`. The integer bounds follow the form's
// lists: two cursor lines, four cursor types, two edges. A new list entry needs its bound raised
// here.
QMap<QString, page_value_rule> osci_menu::page_rules() const
{
    QMap<QString, page_value_rule> rules = controls.page_rules(key_prefix);
    rules.insert(cursor_line_key, page_value_rule::integer(0, 1));
    rules.insert(cursor_type_key, page_value_rule::integer(0, 3));
    rules.insert(edge_key, page_value_rule::integer(0, 1));
    rules.insert(level_key, page_value_rule::real(-std::numeric_limits<double>::infinity(),
                                                  std::numeric_limits<double>::infinity()));
    return rules;
}
