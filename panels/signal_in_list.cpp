/*
 * Runs the panel of one signal input that is laid out as a column of strips. The constructor
 * builds the form, hands its widgets to the base class and only then connects the two comboboxes,
 * whose changes go to combobox_chosen and leave as commands. Settings loaded from a page take
 * another way: page_keys gives the rule for each key, and page_commands turns the checked values
 * into commands in a fixed order.
 */
#include "panels/signal_in_list.h"

#include "panels/panel_command_codes.h"
#include "panels/signal_in_list_form.h"

#include <QComboBox>
#include <QLabel>

#include <limits>

namespace {

const QString range_key = QStringLiteral("input_range");
const QString source_key = QStringLiteral("input_source");

} // namespace

signal_in_list::signal_in_list(QWidget *parent, const panel_description &description, int channel, bool indexed)
    : signal_in_panel(parent, description.entry_list(), channel, indexed),
      form(new signal_in_list_form)
{
    form->setup_ui(this);
    attach(form->widgets, {0, 1, 2, 3, 4, 5, 6, 7});
    widgets.title->setText(QStringLiteral("Signal %1").arg(channel + 1));
    // Sets both levels to 0; it needs the widgets and entries that attach has just stored.
    show_range_bar(0, 0);
    connect(widgets.source, &QComboBox::currentTextChanged, this,
            &signal_in_list::signal_inputs_combobox_handle_slot);
    connect(widgets.range, &QComboBox::currentTextChanged, this, &signal_in_list::signal_inputs_combobox_handle_slot);
}

signal_in_list::~signal_in_list()
{
    delete form;
}

void signal_in_list::signal_inputs_combobox_handle_slot(QString)
{
    combobox_chosen(sender());
}

std::vector<parameter_panel::page_key> signal_in_list::page_keys(int) const
{
    return {
        {QStringLiteral("input_coupling"), command_icpl, indexed, page_value_rule::integer(0, 1)},
        {QStringLiteral("input_impedance"), command_inhz, indexed, page_value_rule::integer(0, 1)},
        // Checked against the list of the page's source in page_commands.
        {range_key, command_irng, indexed, page_value_rule::integer(0, std::numeric_limits<int>::max())},
        {source_key, command_isrc, indexed,
         page_value_rule::option_index(entry(entries_of.source).description.values.value(0))},
        {QStringLiteral("input_zground"), command_ignd, indexed, page_value_rule::integer(0, 1)},
    };
}

QStringList signal_in_list::page_commands(const QMap<QString, QString> &checked, const std::vector<page_key> &keys,
                                          int channel) const
{
    QMap<QString, QString> valid = checked;
    if (checked.contains(range_key)) {
        // A page without a source is judged by the source shown now. With source 2 and range 3,
        // index 3 must exist in the current ranges; with source 0, in the voltage ranges.
        const int source = checked.value(source_key, QString::number(int(value(entries_of.source)))).toInt();
        const QStringList names =
            entry(entries_of.range).description.values.value(source == current_input_source ? 1 : 0);
        valid.remove(range_key);
        valid.insert(page_value_rule::checked_page({{range_key, checked.value(range_key)}},
                                                   {{range_key, page_value_rule::option_index(names)}},
                                                   page_name(channel)));
    }
    // One key per call fixes the order: in page_keys and in the map, which is sorted by key, the
    // range stands before the source.
    QStringList commands;
    for (const QString &key : {QStringLiteral("input_coupling"), QStringLiteral("input_impedance"), source_key,
                               range_key, QStringLiteral("input_zground")}) {
        if (valid.contains(key))
            commands += parameter_panel::page_commands({{key, valid.value(key)}}, keys, channel);
    }
    return commands;
}
