// The nineteen builders of the lock-in window's panels: each makes its
// panels from the entry tables of lock_in_panel_descriptions, as children
// of the form's container.

#include "lockin/lock_in_display_ui_manager.h"

#include "lockin/lock_in_panel_descriptions.h"
#include "panels/demodulator_list.h"
#include "panels/demodulator_process.h"
#include "panels/equation_process.h"
#include "panels/multi_freq_list.h"
#include "panels/multi_freq_process.h"
#include "panels/osci_list.h"
#include "panels/osci_process.h"
#include "panels/ref_in_list.h"
#include "panels/ref_in_process.h"
#include "panels/sample_rate_list.h"
#include "panels/sample_rate_process.h"
#include "panels/signal_in_list.h"
#include "panels/signal_in_process.h"
#include "panels/sine_out_list.h"
#include "panels/sine_out_process.h"

#include "model/device_state_store.h"
#include "model/instrument_model_table.h"
#include "model/parameter_layouts.h"
#include "toolkit/lock_in_component_tools.h"

#include <QLayout>
#include <QSpacerItem>

#include <algorithm>

namespace {

using descriptions = lock_in_panel_descriptions;
using tools = lock_in_component_tools;

// Upper limit for the manual-frequency pages and also the count handed to add_to_grid for them, so
// the bound on the loop and the grid's count stay one number.
constexpr int manual_frequency_pages = 8;
// Count handed to add_to_grid for the oscillator pages. It does not limit how many pages are
// built; oscillators() does that.
constexpr int oscillator_grid_count = 2;

// Rows that stack at the top of a container that is rebuilt each time: the
// items of the last build go first (the panels themselves go by deleteLater).
void empty_layout(QLayout *layout)
{
    // Builders pass their layout on unchecked, so a null one has to be a quiet no-op here.
    if (!layout)
        return;
    // Runs from the last index down, so taking an item never shifts those still to come. takeAt
    // gives up ownership, hence the delete; deleting a widget's layout item leaves the widget
    // itself alive.
    for (int i = layout->count() - 1; i >= 0; --i)
        delete layout->takeAt(i);
}

// Ends a stack of rows with an expanding spacer that takes the spare height and keeps the rows at
// the top. It has to follow the last row; empty_layout removes it on the next build, so spacers do
// not pile up.
void close_rows(QLayout *layout)
{
    if (layout)
        layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Returns the panel it was given, so a builder can create, place and store it in one expression.
// The explicit show() is needed because Qt leaves a child hidden when it is added to a parent that
// is already visible. Without a layout the panel still shows, as a child of its container.
template <typename panel_type>
panel_type *placed(panel_type *panel, QLayout *layout)
{
    if (layout)
        layout->addWidget(panel);
    panel->show();
    return panel;
}

// A channel-view page: hidden while it is stored, then shown.
template <typename panel_type>
void store_page(panel_type *panel, QLayout *layout, QPointer<panel_type> &member)
{
    if (layout)
        layout->addWidget(panel);
    panel->hide();
    // The member is a QPointer: it turns null by itself when the page is destroyed, and the
    // refresh tests it for that before use.
    member = panel;
    panel->show();
}

// A section gets a panel per channel the instrument lists, and no more than
// the parameter store keeps values for.
int signal_inputs(const instrument_description &d)
{
    // The cast gives std::min two arguments of one type. The limit matters because the input
    // number later serves as the block number when the store is read.
    return std::min(int(d.lock_in.signal_inputs.size()), device_state_store::lock_in_channel_count);
}

// Reference inputs are read from the store by index, not by block, so their limit comes from the
// parameter layout and not from the channel count.
int ref_inputs(const instrument_description &d)
{
    return std::min(int(d.lock_in.ref_inputs.size()), parameter_layouts::ref_inputs);
}

// Limited by the parameter layout like the reference inputs: the oscillator number is an index
// into the stored values.
int oscillators(const instrument_description &d)
{
    return std::min(int(d.lock_in.oscillators.size()), parameter_layouts::oscillators);
}

// Same rule as for the signal inputs, since outputs are stored by block too.
int sine_outputs(const instrument_description &d)
{
    return std::min(int(d.lock_in.sine_outputs.size()), device_state_store::lock_in_channel_count);
}

// Looked up in the model table by model; the number of inputs the description lists plays no part.
bool inputs_indexed(const instrument_description &d)
{
    return instrument_model_of(d.model).inputs_indexed;
}

bool outputs_indexed(const instrument_description &d)
{
    return instrument_model_of(d.model).outputs_indexed;
}

} // namespace

// Empties the layout, appends a row per input and closes with the spacer, in that order. The
// refresh and the settings pages find input n at position n of signal_in_rows; as this builder
// only appends, that holds when the list is empty at the start.
void lock_in_display_ui_manager::build_signal_in_rows(QLayout *layout, QWidget *container)
{
    empty_layout(layout);
    for (int input = 0; input < signal_inputs(description); ++input)
        signal_in_rows.append(placed(new signal_in_list(container, descriptions::signal_in_rows(description, input),
                                                        input, inputs_indexed(description)),
                                     layout));
    close_rows(layout);
}

// Stacked at the top like the other rows: the section is only as tall as
// the upper half of its column, and rows spread over the whole container
// would put the second reference input below its visible part.
void lock_in_display_ui_manager::build_ref_in_rows(QLayout *layout, QWidget *container)
{
    empty_layout(layout);
    // Made once before the loop, because this description does not depend on the input; each row
    // gets the same one and differs only by its number.
    const ref_in_list::panel_description panel = descriptions::ref_in(description);
    for (int input = 0; input < ref_inputs(description); ++input)
        ref_in_rows.append(placed(new ref_in_list(container, panel, input, true), layout));
    close_rows(layout);
}

// Position in osci_rows is the oscillator number, which the refresh uses as the store index.
void lock_in_display_ui_manager::build_osci_rows(QLayout *layout, QWidget *container)
{
    empty_layout(layout);
    const osci_list::panel_description panel = descriptions::oscillator(description);
    for (int oscillator = 0; oscillator < oscillators(description); ++oscillator)
        osci_rows.append(placed(new osci_list(container, panel, oscillator), layout));
    close_rows(layout);
}

void lock_in_display_ui_manager::build_multi_freq_rows(QLayout *layout, QWidget *container)
{
    // One widget holds the rows of all manual frequencies, so there is nothing to stack and no
    // spacer. The refresh reaches a single row by passing its number along with the value.
    multi_freq_rows = placed(new multi_freq_list(container, descriptions::multi_freq_rows(description)), layout);
}

void lock_in_display_ui_manager::build_demodulator_rows(QLayout *layout, QWidget *container)
{
    auto *rows = new demodulator_list(container, descriptions::demodulator_rows(description), description.model,
                                      descriptions::is_zi2012(description));
    // Set before the widget is placed and shown. The channel page gets the same channels in
    // build_channel_demodulator_page; change both together or rows and page will disagree.
    rows->set_modulation_demod_channels(descriptions::modulation_demod_channels(description));
    demodulator_rows = placed(rows, layout);
}

void lock_in_display_ui_manager::build_sample_rate_rows(QLayout *layout, QWidget *container)
{
    // Kept in a list although one panel is built: the refresh takes position 0, while the settings
    // pages walk the whole list.
    sample_rate_rows.append(placed(new sample_rate_list(container, descriptions::trigger_rows(description)), layout));
}

// Unlike the reference inputs, each output asks for its own description, so the call belongs
// inside the loop.
void lock_in_display_ui_manager::build_sine_out_rows(QLayout *layout, QWidget *container)
{
    empty_layout(layout);
    for (int output = 0; output < sine_outputs(description); ++output)
        sine_out_rows.append(placed(new sine_out_list(container, descriptions::sine_out_rows(description, output),
                                                      output, outputs_indexed(description)),
                                    layout));
    close_rows(layout);
}

// The layout parameter is unused: the page is only a child of the container. It starts on input 0
// and is told how many inputs there are; the refresh later asks the page's channel() which input
// to read.
void lock_in_display_ui_manager::build_channel_signal_in_page(QLayout *, QWidget *container)
{
    channel_signal_in_page =
        new signal_in_process(container, descriptions::channel_signal_in_page(description), 0,
                              inputs_indexed(description));
    channel_signal_in_page->set_input_count(signal_inputs(description));
    channel_signal_in_page->show();
}

void lock_in_display_ui_manager::build_channel_ref_in_page(QLayout *layout, QWidget *container)
{
    // Starts on reference input 0. When the page moves to another input, show_reference_channels
    // fills it with that input's values.
    store_page(new ref_in_process(container, descriptions::ref_in(description), 0, true), layout,
               channel_ref_in_page);
}

void lock_in_display_ui_manager::build_channel_osci_page(QLayout *layout, QWidget *container)
{
    auto *page = new osci_process(container, descriptions::oscillator(description), 0);
    // A single page, so cell 0 with a count of 1, through the same helper that places the pages of
    // the oscillator view.
    tools::add_to_grid(layout, page, 0, 1);
    page->hide();
    channel_osci_page = page;
    page->show();
}

// Hidden until the channel view shows a demodulator on its manual frequency.
void lock_in_display_ui_manager::build_channel_multi_freq_page(QLayout *layout, QWidget *container)
{
    auto *page = new multi_freq_process(container, descriptions::channel_multi_freq_page(description), 0);
    if (layout)
        layout->addWidget(page);
    page->hide();
    channel_multi_freq_page = page;
}

// After the rows: rows and page show the time constant in one display type.
void lock_in_display_ui_manager::build_channel_demodulator_page(QLayout *layout, QWidget *container)
{
    auto *page = new demodulator_process(container, descriptions::demodulator_page(description), 0,
                                         description.model, descriptions::is_zi2012(description));
    page->set_modulation_demod_channels(descriptions::modulation_demod_channels(description));
    store_page(page, layout, channel_demodulator_page);
    // Each side's signal drives the other side's slot, so a change of display type on either
    // reaches both. Without rows no link is made, and Qt drops the links when either object is
    // destroyed; a build that replaces just one of the two would therefore need to connect them
    // again.
    if (demodulator_rows) {
        connect(demodulator_rows, &demodulator_list::tc_display_mode_signal, page,
                &demodulator_process::time_constant_type_change_slot);
        connect(page, &demodulator_process::tc_display_mode_signal, demodulator_rows.data(),
                &demodulator_list::time_constant_type_change_slot);
    }
}

void lock_in_display_ui_manager::build_channel_sample_rate_page(QLayout *layout, QWidget *container)
{
    store_page(new sample_rate_process(container, descriptions::trigger_page(description), 0), layout,
               channel_sample_rate_page);
}

void lock_in_display_ui_manager::build_channel_equation_page(QLayout *layout, QWidget *container)
{
    auto *page = new equation_process(container, descriptions::equation_page(description), 0);
    if (layout)
        layout->addWidget(page);
    page->hide();
    channel_equation_page = page;
    // Page and frame are set in the same build so that the two members belong together.
    channel_equation_frame = container;
    page->show();
}

void lock_in_display_ui_manager::build_osci_pages(QLayout *layout, QWidget *container)
{
    const osci_process::panel_description panel = descriptions::oscillator(description);
    for (int oscillator = 0; oscillator < oscillators(description); ++oscillator) {
        auto *page = new osci_process(container, panel, oscillator);
        // The oscillator number is cell, channel and list position at once; refresh_osc_view
        // relies on osci_pages[n] showing oscillator n.
        tools::add_to_grid(layout, page, oscillator, oscillator_grid_count);
        page->show();
        osci_pages.append(page);
    }
}

// A page per manual frequency the instrument has, as the rows show them: a
// page beyond them would have no range and no demodulator to set.
void lock_in_display_ui_manager::build_multi_freq_pages(QLayout *layout, QWidget *container)
{
    // With 10 listed frequencies min(10, 8) gives pages 0 to 7; with 4 it gives pages 0 to 3, and
    // with none the loop does not run.
    const int pages = std::min(int(description.lock_in.manual_frequencies.size()), manual_frequency_pages);
    for (int channel = 0; channel < pages; ++channel) {
        // The description is asked for per channel here, whereas the oscillator pages share one.
        auto *page = new multi_freq_process(container, descriptions::multi_freq_page(description, channel), channel);
        tools::add_to_grid(layout, page, channel, manual_frequency_pages);
        page->show();
        multi_freq_pages.append(page);
    }
}

// Pages are added without emptying the layout first and without a closing spacer, unlike the rows
// of the same inputs.
void lock_in_display_ui_manager::build_signal_in_pages(QLayout *layout, QWidget *container)
{
    for (int input = 0; input < signal_inputs(description); ++input)
        signal_in_pages.append(placed(new signal_in_process(container, descriptions::signal_in_page(description, input),
                                                            input, inputs_indexed(description)),
                                      layout));
}

void lock_in_display_ui_manager::build_ref_in_pages(QLayout *layout, QWidget *container)
{
    const ref_in_process::panel_description panel = descriptions::ref_in(description);
    // Uses the same limit as the rows, so a reference input has either both a row and a page or
    // neither.
    for (int input = 0; input < ref_inputs(description); ++input)
        ref_in_pages.append(placed(new ref_in_process(container, panel, input, true), layout));
}

void lock_in_display_ui_manager::build_sine_out_pages(QLayout *layout, QWidget *container)
{
    // Position n is output n, which refresh_signal_out_view uses as the block number in the store.
    for (int output = 0; output < sine_outputs(description); ++output)
        sine_out_pages.append(placed(new sine_out_process(container, descriptions::sine_out_page(description, output),
                                                          output, outputs_indexed(description)),
                                     layout));
}
