/*
 * Lists the frequencies of up to eight rows in one column, leaving the editing to multi_freq_panel
 * and showing only the rows that the description flags.
 */
#include "panels/multi_freq_list.h"

#include "panels/multi_freq_list_form.h"
#include "panels/panel_command_codes.h"

#include <QWidget>

namespace {

constexpr int rows_per_column = 8;
constexpr int row_frequency_entries = 8; // entry 8 + row: the row's frequency

} // namespace

multi_freq_list::multi_freq_list(QWidget *parent, const panel_description &description)
    : multi_freq_panel(parent, description.entry_list(), 0),
      form(new multi_freq_list_form)
{
    form->setup_ui(this);
    // Row 3 is visible by the flag of entry 3, while its frequency belongs to entry 11.
    for (int row = 0; row < rows_per_column; ++row)
        form->value_widgets[row]->setVisible(entry(row).flag);
    attach(form->edits, row_frequency_entries);
    for (int row = 0; row < rows_per_column; ++row) {
        if (entry(first_frequency_entry + row).flag)
            show_row_frequency(0, row);
    }
}

multi_freq_list::~multi_freq_list()
{
    delete form;
}

std::vector<parameter_panel::page_key> multi_freq_list::page_keys(int channel) const
{
    // The channel doubles as the row number, so its range is checked before it is used to index an
    // entry.
    if (channel < 0 || channel >= rows_per_column || !entry(first_frequency_entry + channel).flag)
        return {};
    const component_description &range = entry(first_frequency_entry + channel).description;
    return {{QStringLiteral("demod_freq"), command_dmfr, true, page_value_rule::real(range.min, range.max)}};
}
