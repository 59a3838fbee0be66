/*
 * Fills the trigger rows from the description and turns a stored settings page into commands. The
 * constructor hides absent rows, attaches the controls and then sets the start values of the
 * present ones. When a page is loaded, page_keys names the settings and their accepted values, and
 * page_commands handles the rate itself while leaving the other keys to the base class.
 */
#include "panels/sample_rate_list.h"

#include "model/app_log.h"
#include "model/command_builders.h"
#include "panels/panel_command_codes.h"
#include "panels/sample_rate_list_form.h"

#include <QWidget>

namespace {

// Also the distance between two columns of the description, so row 2 has its source at entry 8 + 2
// = 10 and its rate at 24 + 2 = 26.
constexpr int rows_per_column = 8;
const QString rate_key = QStringLiteral("trigger_rate");

} // namespace

sample_rate_list::sample_rate_list(QWidget *parent, const panel_description &description)
    : sample_rate_panel(parent, description.entry_list(), description.clock_hz, 0),
      form(new sample_rate_list_form)
{
    form->setup_ui(this);
    for (int row = 0; row < rows_per_column; ++row)
        form->trigger_widgets_of_row[row]->setVisible(entry(row).flag);
    attach(form->rows, {rows_per_column, 2 * rows_per_column, 3 * rows_per_column, 4 * rows_per_column});
    // Must follow attach, which sets the rows and entry numbers that show_start_values uses.
    for (int row = 0; row < rows_per_column; ++row) {
        if (entry(row).flag)
            show_start_values(row);
    }
}

sample_rate_list::~sample_rate_list()
{
    delete form;
}

// The trigger's page: the window passes the row as the channel; the
// channel reaches no command. "trigger_record" is no setting: loading a page
// neither starts nor stops a recording.
std::vector<parameter_panel::page_key> sample_rate_list::page_keys(int channel) const
{
    // The range test comes first so that entry is not asked for a row outside the eight.
    if (channel < 0 || channel >= rows_per_column || !entry(channel).flag)
        return {};
    const component_description &rate = entry(entries_of.rate + channel).description;
    return {
        {QStringLiteral("trigger_mode"), command_trim, false,
         page_value_rule::option_index(entry(entries_of.mode + channel).description.values.value(0))},
        {rate_key, command_htsi, false, page_value_rule::real(rate.min, rate.max)},
        {QStringLiteral("trigger_source"), command_trig, false,
         page_value_rule::option_index(entry(entries_of.source + channel).description.values.value(0))},
    };
}

QStringList sample_rate_list::page_commands(const QMap<QString, QString> &checked, const std::vector<page_key> &keys,
                                            int channel) const
{
    QStringList commands;
    // QMap iterates in key order, so mode commands come before the rate and the source comes last.
    for (auto it = checked.cbegin(); it != checked.cend(); ++it) {
        if (it.key() != rate_key) {
            commands += parameter_panel::page_commands({{it.key(), it.value()}}, keys, channel);
            continue;
        }
        // True selects rounding to the nearest divider: a quotient of 2.9999, left by a stored
        // rate with few decimals, goes to 3 and not to 2.
        const QString text = rate_commands(it.value().toDouble(), true);
        if (text.isEmpty())
            log_warn(QStringLiteral("settings page %1: trigger rate %2 has no divider of the %3 Hz clock; skipped")
                         .arg(page_name(channel), it.value(), command_real_text(clock_hz)));
        else
            commands.append(text);
    }
    return commands;
}
