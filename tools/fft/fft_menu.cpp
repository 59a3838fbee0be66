/*
 * Connects the FFT settings boxes with the instrument commands and the chart. Rate, length and
 * source choices go through the raw-sample controls, which answer with a command text that is
 * emitted when not empty; cursor and window choices are handled by the base panel. Values read
 * back take the opposite way, through a filter into the boxes, and send no command from here.
 * Starting values are set before the boxes are connected, so they do not pass through the slots.
 */
#include "tools/fft/fft_menu.h"

#include <QComboBox>
#include <QTextEdit>

namespace {

// In points; the instrument counts twice that, so it reports this length as 32768.
constexpr int start_points = 16384;

const QString page_name = QStringLiteral("fft");
const QString key_prefix = QStringLiteral("fft_");
const QString cursor_line_key = QStringLiteral("fft_cursor_line");
const QString cursor_type_key = QStringLiteral("fft_cursor_type");
const QString window_key = QStringLiteral("fft_window");

const spectrum_panel_form::options form_options{
    "fft_menu", true,
    {QStringLiteral("Off"), QStringLiteral("Amplitude"), QStringLiteral("Frequency"), QStringLiteral("Both")}};

} // namespace

// The base is constructed first, which matters because the controls are handed boxes of its form.
fft_menu::fft_menu(QWidget *parent, const panel_description &description)
    : spectrum_panel(parent, form_options),
      controls(form->sample_rate_value_tab_combobox, form->sample_length_value_tab_combobox,
               form->trigger_source_value_tab_combobox, description.options, description.adc_clock_hz)
{
    init_from_description();
    connect_controls();
    load_help_notes();
}

fft_menu::~fft_menu() = default;

bool fft_menu::readback_parameter_value(int value, int kind)
{
    switch (kind) {
    case readback_rate_divider:
        return controls.offer_rate_divider(value);
    case readback_length:
        return controls.offer_reported_length(value);
    case readback_source: {
        const std::optional<QString> source = controls.offer_trigger_source(value);
        // The chart hears of a source only when the controls have accepted it, not at every
        // report.
        if (source)
            emit chart_trigger_source_signal(*source);
        return source.has_value();
    }
    case readback_window:
        // The range is checked first, so an invalid value never reaches the filter and does not
        // count as a report. Of a run of equal, differing values the first five return false and
        // the sixth sets the window.
        if (value < 0 || value >= window_positions || !filter.offer(readback_window, 0, fft_window(), value))
            return false;
        set_fft_window(value);
        return true;
    case readback_input_kind:
        if (!controls.offer_input_kind(value))
            return false;
        // No new source index comes with this kind, so the text is read from the controls after
        // they have taken the value.
        emit chart_trigger_source_signal(controls.source_text());
        return true;
    default:
        return false;
    }
}

void fft_menu::set_parameter_value(const QString &text, int kind)
{
    // Other kinds are ignored. Plain text keeps characters of the path from being read as markup.
    if (kind == save_path_kind)
        form->save_path_text_tab->setPlainText(text);
}

QString fft_menu::apply_page_settings(const QMap<QString, QString> &page)
{
    // Only checked values get past this point, so the toInt calls below need no error handling.
    const QMap<QString, QString> checked = page_value_rule::checked_page(page, page_rules(), page_name);
    // Collected and returned rather than emitted, as the caller does the sending; emitting here
    // too would send the commands twice.
    QString commands;
    // The map runs in key order, so the cursor line is applied before the cursor type.
    for (auto entry = checked.cbegin(); entry != checked.cend(); ++entry) {
        const QString &key = entry.key();
        const QString &value = entry.value();
        if (key == cursor_line_key)
            set_cursor_line(value.toInt());
        else if (key == cursor_type_key)
            set_cursor_type(value.toInt());
        else if (key == window_key)
            set_fft_window(value.toInt());
        else
            commands += controls.page_value_command(key_prefix, key, value);
    }
    return controls.page_commands_sent(commands);
}

void fft_menu::set_rate_divider(int divider)
{
    controls.set_rate_divider(divider);
}

void fft_menu::set_sample_length(int points)
{
    controls.set_sample_length(points);
}

void fft_menu::set_trigger_source(int index)
{
    if (const std::optional<QString> source = controls.set_trigger_source(index))
        emit chart_trigger_source_signal(*source);
}

void fft_menu::combobox_handle_slot(int index)
{
    // sender() is the box only while a signal runs this slot. In a direct call it is null and
    // matches neither box.
    const QObject *box = sender();
    QString command;
    if (box == form->sample_rate_value_tab_combobox)
        command = controls.choose_rate(index);
    else if (box == form->sample_length_value_tab_combobox)
        command = controls.choose_length(index);
    else
        shared_box_changed(box, index);
    // Stays empty for the cursor and window boxes, which therefore send no command.
    if (!command.isEmpty())
        emit command_signal(command);
}

void fft_menu::combobox_repick_slot(int index)
{
    // Qt emits activated even when the row already shown is picked, which currentIndexChanged does
    // not report. For a different row both slots run, this one second, and an empty text from
    // repick sends nothing.
    const QString command = controls.repick(qobject_cast<const QComboBox *>(sender()), index);
    if (!command.isEmpty())
        emit command_signal(command);
}

// The source box: the chosen row's instrument index, then the source and the
// rate of the rate row that now serves it.
void fft_menu::combobox_handle_slot(const QString &)
{
    const int index = controls.source_of_row(form->trigger_source_value_tab_combobox->currentIndex());
    // A row without an instrument source stops here, before any chart signal or command.
    if (index < 0)
        return;
    set_trigger_source(index);
    const QString command = controls.choose_source(index);
    if (!command.isEmpty())
        emit command_signal(command);
}

void fft_menu::init_from_description()
{
    set_run_state(1);
    // The boxes need their rows before the setters below can select one.
    controls.fill();
    set_rate_divider(1);
    set_sample_length(start_points);
    // The setter takes an instrument index, not a row, hence the conversion. Its signal comes
    // before the creator can connect to this panel; source_text() gives the starting source later.
    set_trigger_source(controls.source_of_row(0));
    set_cursor_type(0);
    set_cursor_line(0);
}

void fft_menu::connect_controls()
{
    // The slot has an int and a QString overload, so the one meant has to be named.
    const auto index_slot = qOverload<int>(&fft_menu::combobox_handle_slot);
    for (QComboBox *box : {form->sample_rate_value_tab_combobox, form->sample_length_value_tab_combobox,
                           form->cursor_type_value_tab_combobox, form->cursor_line_value_tab_combobox,
                           form->fft_window_value_combobox})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, index_slot);
    for (QComboBox *box : {form->sample_rate_value_tab_combobox, form->sample_length_value_tab_combobox})
        connect(box, qOverload<int>(&QComboBox::activated), this, &fft_menu::combobox_repick_slot);
    // The source box goes to the QString overload, which ignores the text and looks up the current
    // row itself.
    connect(form->trigger_source_value_tab_combobox, &QComboBox::currentTextChanged, this,
            qOverload<const QString &>(&fft_menu::combobox_handle_slot));
    connect_buttons();
}

void fft_menu::load_help_notes()
{
    show_help_notes(QStringLiteral("Oscillscope"), {
        {"Chart Run Stop", "chart_wave_run_stop_button"},
        {"Save", "save_file_button_tab"},
        {"Sample Rate", "sample_rate_value_tab_combobox"},
        {"Sample Length", "sample_length_value_tab_combobox"},
        {"Trigger Source", "trigger_source_value_tab_combobox"},
        {"Cursor Type", "cursor_type_value_tab_combobox"},
        {"Cursor Line", "cursor_line_value_tab_combobox"},
        {"Fft Window", "fft_window_value_combobox"},
    });
}

QMap<QString, page_value_rule> fft_menu::page_rules() const
{
    QMap<QString, page_value_rule> rules = controls.page_rules(key_prefix);
    rules.insert(cursor_line_key, page_value_rule::integer(0, 1));
    rules.insert(cursor_type_key, page_value_rule::integer(0, 3));
    // Bounds are inclusive, hence the - 1; this is the same range that the window read-back
    // accepts.
    rules.insert(window_key, page_value_rule::integer(0, window_positions - 1));
    return rules;
}
