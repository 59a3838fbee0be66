#include "panels/osci_list.h"

#include "panels/osci_list_form.h"
#include "panels/panel_command_codes.h"

namespace {

// The second oscillator's panel leaves the instrument's one loop bandwidth
// mode to the first.
constexpr int second_oscillator = 1;
// Until the first refresh both frequencies read "NaN".
constexpr double unknown_frequency_hz = -10;

} // namespace

osci_list::osci_list(QWidget *parent, const panel_description &description, int channel)
    : osci_panel(parent, description.entry_list(), channel),
      form(new osci_list_form)
{
    form->setup_ui(this);
    attach(form->widgets);
    widgets.reference_mode_widget->setVisible(entry(reference_mode_entry).flag);
    widgets.osc_ext_mode_widget->setVisible(true);
    widgets.bandwidth_widget->setVisible(channel != second_oscillator && entry(loop_bandwidth_entry).flag);
    show_start_values(unknown_frequency_hz, unknown_frequency_hz);
    connect_and_load_notes();
}

osci_list::~osci_list()
{
    delete form;
}

std::vector<parameter_panel::page_key> osci_list::page_keys(int channel) const
{
    const component_description &frequency = entry(internal_frequency_entry).description;
    std::vector<page_key> keys = {
        {QStringLiteral("ref_amode"), command_fmod, true, page_value_rule::integer(0, 1)},
        {QStringLiteral("ref_asource"), command_rsrc, true,
         page_value_rule::option_index(entry(source_entry).description.values.value(0))},
        {QStringLiteral("ref_int_freq"), command_freq, true, page_value_rule::real(frequency.min, frequency.max)},
    };
    // The first oscillator's page carries the instrument's loop bandwidth
    // mode, where the instrument has such modes.
    if (channel == 0 && entry(loop_bandwidth_entry).flag)
        keys.push_back({QStringLiteral("ref_bandwidth"), command_flbw, false,
                        page_value_rule::option_index(entry(loop_bandwidth_entry).description.values.value(0))});
    return keys;
}
