/*
 * Works out, from a copy of the instrument description, which panels, buttons and lines of the
 * lock-in window show, and how its recordings are batched and opened. load_instrument_description
 * has to run first, because channel counts, model name and clock are read from that copy. Panels
 * are reached through guarded pointers, which clear_panels drops. For a reference selection,
 * arrange_channel_view switches the reference pages and passes the channels shown before to
 * show_reference_channels, so that pages moved to another channel can be told apart.
 */
#include "lockin/lock_in_display_ui_manager.h"

#include "lockin/lock_in_resources.h"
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

#include "link/file_save_load_manager.h"
#include "link/measurement_file_writer.h"
#include "model/app_log.h"
#include "model/instrument_model_table.h"
#include "model/lock_in_math.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/quick_widget_tools.h"

#include <QFile>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>

namespace {

const QString caption_ground = QStringLiteral("#F5F5F5");
constexpr double batching_rate = 10.0;
constexpr uint ticks_per_batch = 10;
constexpr ushort last_combination_selection = 6;

QString theme_style_sheet(int theme)
{
    switch (theme) {
    case lock_in_display_ui_manager::light_theme:
        return lock_in_component_tools::read_text_file(QStringLiteral(":/qss/qss/lock_in_interface_light_style.qss"));
    case lock_in_display_ui_manager::dark_theme:
        return lock_in_component_tools::read_text_file(QStringLiteral(":/qss/qss/lock_in_interface_dark_style.qss"));
    default:
        return QString();
    }
}

// Deletion waits for the event loop, so a panel can be dropped while one of its own signals is
// still being handled. The pointer is cleared at once; left alone it would still reach the panel
// until the deletion takes place. A panel already destroyed reads as null and is skipped.
template <typename panel_type>
void delete_later(QPointer<panel_type> &panel)
{
    if (panel)
        panel->deleteLater();
    panel.clear();
}

template <typename panel_type>
void delete_later(QList<QPointer<panel_type>> &panels)
{
    for (QPointer<panel_type> &panel : panels)
        delete_later(panel);
    // Null entries left behind would still count in sizes such as ref_in_rows.size(), which
    // arrange_channel_view relies on.
    panels.clear();
}

void set_visible(QWidget *widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

// The reference input's line and page are drawn while the oscillator runs on
// its own (mode not 1) from the first source.
bool shows_reference_input(short reference_mode, short reference_source)
{
    return reference_mode != 1 && reference_source == 0;
}

// Where the model's commands of a kind carry no channel number, every panel
// of that kind would set the first channel: only the first one is kept.
template <typename record>
void keep_addressable_channel(QMap<QString, record> &channels, bool indexed, const QString &model, const char *kind)
{
    if (indexed || channels.size() <= 1)
        return;
    const int others = channels.size() - 1;
    // QMap is sorted by key, so the kept channel is the one with the lowest key.
    const auto first = channels.cbegin();
    channels = QMap<QString, record>{{first.key(), first.value()}};
    log_info(QStringLiteral("Lock_in: one %1 panel for %2, whose %1 commands carry no channel number; %3 more "
                            "cannot be addressed")
                 .arg(QLatin1String(kind), model)
                 .arg(others));
}

} // namespace

lock_in_display_ui_manager::lock_in_display_ui_manager(QObject *parent)
    : QObject(parent)
{
    init_lock_in_resources();
}

// The panels belong to the form's containers.
lock_in_display_ui_manager::~lock_in_display_ui_manager() = default;

void lock_in_display_ui_manager::clear_panels()
{
    delete_later(signal_in_rows);
    delete_later(ref_in_rows);
    delete_later(osci_rows);
    delete_later(multi_freq_rows);
    delete_later(demodulator_rows);
    delete_later(sample_rate_rows);
    delete_later(sine_out_rows);
    delete_later(channel_signal_in_page);
    delete_later(channel_ref_in_page);
    delete_later(channel_osci_page);
    delete_later(channel_multi_freq_page);
    delete_later(channel_demodulator_page);
    delete_later(channel_sample_rate_page);
    delete_later(channel_equation_page);
    delete_later(osci_pages);
    delete_later(multi_freq_pages);
    delete_later(signal_in_pages);
    delete_later(ref_in_pages);
    delete_later(sine_out_pages);
}

bool lock_in_display_ui_manager::load_instrument_description()
{
    description = instrument_description_copy(instrument_description_instance());
    // By now the old description is already overwritten, so after false the copy has no model,
    // while instrument_channel keeps its earlier value.
    if (description.model.isEmpty())
        return false;
    const instrument_model_t &row = instrument_model_of(description.model);
    keep_addressable_channel(description.lock_in.signal_inputs, row.inputs_indexed, description.model, "Signal In");
    keep_addressable_channel(description.lock_in.sine_outputs, row.outputs_indexed, description.model, "Sine Out");
    instrument_channel = qint16(description.instrument_channels);
    return true;
}

void lock_in_display_ui_manager::show_channel_buttons(const QList<QWidget *> &buttons) const
{
    // The greedy first part swallows all it can and leaves the group a single digit, the last one
    // in the name: a name with 12 gives 2. That is enough for demodulator buttons 1 to 8.
    static const QRegularExpression numbered(QStringLiteral(".*(\\d+).*"));
    const int demodulators = demodulator_count();
    for (QWidget *button : buttons) {
        const QRegularExpressionMatch match = numbered.match(button->objectName());
        // With four demodulators, button 4 is shown and 5 hidden. Buttons without a digit are left
        // alone, and one hidden for an earlier instrument can come back.
        if (match.hasMatch())
            button->setVisible(match.captured(1).toInt() <= demodulators);
    }
}

void lock_in_display_ui_manager::arrange_channel_view(short reference_mode, short reference_source,
                                                      ushort reference_selection, ushort channel)
{
    if (reference_selection > last_combination_selection)
        return;
    // Taken before any set_channel below, since the call at the end needs the old channels to find
    // the pages that changed.
    const reference_channels before = shown_reference_channels();
    const bool oscillator = reference_selection <= 1;
    const bool combination = reference_selection >= 3;
    if (channel_ref_in_page) {
        channel_ref_in_page->setVisible(oscillator && shows_reference_input(reference_mode, reference_source));
        // Selection 1 asks for the second reference input, but with a single input row the page
        // stays on channel 0. For selections above 1 the page is hidden and keeps its channel.
        if (oscillator)
            channel_ref_in_page->set_channel(reference_selection == 0 || ref_in_rows.size() == 1 ? 0 : 1);
    }
    if (channel_osci_page) {
        channel_osci_page->setVisible(oscillator);
        if (oscillator)
            channel_osci_page->set_channel(reference_selection);
    }
    // A combination changes neither the visibility nor the channel of this page. For selection 2
    // the channel is the demodulator's own number, not the selection.
    if (channel_multi_freq_page && !combination) {
        channel_multi_freq_page->setVisible(reference_selection == 2);
        if (reference_selection == 2)
            channel_multi_freq_page->set_channel(channel);
    }
    if (channel_equation_frame) {
        channel_equation_frame->setVisible(combination);
        // Over the reference-input and oscillator frames, it takes their clicks.
        if (combination)
            channel_equation_frame->raise();
    }
    // Selections 3 to 6 become the page's channels 0 to 3.
    if (channel_equation_page && combination)
        channel_equation_page->set_channel(reference_selection - 3);
    show_reference_channels(before);
}

lock_in_display_ui_manager::reference_channels lock_in_display_ui_manager::shown_reference_channels() const
{
    const auto channel_of = [](const auto &page) { return page ? page->channel() : -1; };
    return {channel_of(channel_ref_in_page), channel_of(channel_osci_page), channel_of(channel_multi_freq_page),
            channel_of(channel_equation_page)};
}

void lock_in_display_ui_manager::update_reference_lines(short reference_mode, short reference_source,
                                                        ushort reference_selection,
                                                        const QList<QWidget *> &lines) const
{
    if (reference_selection > last_combination_selection || lines.size() < 2)
        return;
    set_visible(lines[0], reference_selection <= 1 && shows_reference_input(reference_mode, reference_source));
    // Drawn for each selection from 0 to 6; only the first line depends on the oscillator's mode
    // and source.
    set_visible(lines[1], true);
}

ushort lock_in_display_ui_manager::modulation_channel_of(ushort demodulator) const
{
    for (int i = 0; i < description.modulation_channels.size(); ++i) {
        QList<quint16> listed = description.modulation_channels[i].demod_channels;
        // Without a list of its own, the first modulation channel counts as using demodulators 0
        // to 2 and any other 4 to 6. These defaults go into a local copy, not into the
        // description.
        if (listed.isEmpty())
            listed = i == 0 ? QList<quint16>{0, 1, 2} : QList<quint16>{4, 5, 6};
        if (listed.contains(demodulator))
            return ushort(i);
    }
    // Reached by demodulators in no list: with the defaults, 3 falls to channel 0 and 7 to channel
    // 1.
    return demodulator > 3 ? 1 : 0;
}

uint lock_in_display_ui_manager::save_interval_ticks(uint divider) const
{
    const double clock_hz = description.dma_xy_clock.value;
    if (divider == 0 || !std::isfinite(clock_hz))
        return ticks_per_batch;
    // The comparison is strict: with a clock of 1000 Hz, divider 50 gives 20 per second and 10
    // ticks, while divider 100 gives exactly 10 and so 1 tick.
    return lock_in_math::divider_to_rate(divider, clock_hz) > batching_rate ? ticks_per_batch : 1;
}

void lock_in_display_ui_manager::apply_style(const QMap<QString, QQuickWidget *> &labels,
                                             const QMap<QString, QQuickWidget *> &lines, int theme,
                                             QWidget *window) const
{
    if (!window)
        return;
    window->setStyleSheet(theme_style_sheet(theme));
    quick_widget_tools::set_captions(labels, caption_ground);
    quick_widget_tools::set_line_widths(lines);
}

bool lock_in_display_ui_manager::prepare_save_record(bool status, save_sample_t<rxy_measure_info_t> &record,
                                                     measurement_file_writer::creation_failure *failure) const
{
    if (!status) {
        // Stopping sets only the action; the file stays in the record for the code that closes it.
        record.action = save_action_close;
        return true;
    }
    // One count goes into both the channel range, such as 1~4, and the column line, so the two
    // agree.
    const int demodulators = recorded_demodulators();
    // Samples left over from an earlier recording would otherwise stay in the record for the new
    // file.
    record.samples.clear();
    record.module = save_module_lock_in;
    record.reserved = 0;
    QFile *file = measurement_file_writer::create_measurement_file(
        description.model, QStringLiteral("1~%1").arg(demodulators),
        measurement_file_writer::lock_in_column_line(demodulators), save_module_lock_in, failure);
    if (!file || !file->isOpen()) {
        // The writer has logged why; there is no recording.
        delete file;
        // Drops any pointer from an earlier recording. The action is not set here, so the caller
        // has to go by the return value.
        record.file = nullptr;
        return false;
    }
    record.file = file;
    record.action = save_action_write;
    return true;
}

int lock_in_display_ui_manager::recorded_demodulators() const
{
    return file_save_load_manager::lock_in_demodulator_count(description);
}

int lock_in_display_ui_manager::demodulator_count() const
{
    return description.lock_in.demodulators.size();
}
