#include "tools/numeric/numeric_hs_manager.h"

#include "tools/numeric/numeric_resources.h"

#include "model/sys_config_types.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/tree_list_view_tools.h"

#include <QItemSelectionModel>
#include <QMetaType>
#include <QPushButton>
#include <QStandardItemModel>

#include <algorithm>
#include <array>

namespace {

using tools = lock_in_component_tools;

constexpr int light_theme = 0;
const char *const theme_styles[] = {":/qss/qss/numeric_interface_light_style.qss",
                                    ":/qss/qss/numeric_interface_dark_style.qss"};

// Above this many inputs no default tiles are laid and the window stays not built.
constexpr qint16 max_input_count = 10;
// Signal-input source of the current input "I".
constexpr int current_input_source = 2;

// The default tiles of inputs 1 and 2 and the tree items they mark.
struct default_row {
    std::array<int, 5> codes; // X, Y, R and phase of the demodulator, oscillator frequency
    const char *group;
    const char *oscillator_item;
};
constexpr std::array<default_row, 2> default_rows{{
    {{8, 16, 0, 24, 48}, "DEMOD 1", "OSC Freq 1"},
    {{12, 20, 4, 28, 49}, "DEMOD 5", "OSC Freq 2"},
}};
const char *const default_group_items[] = {"X ", "Y ", "R ", "Theta "};

// R, X, Y or phase (row 0..3) of a demodulator. The record is packed: its
// fields are read by name, never through a pointer.
double demodulator_value(const rxy_measure_info_t &record, int row, int demodulator)
{
    switch (row) {
    case 0:
        return record.r[demodulator];
    case 1:
        return record.x[demodulator];
    case 2:
        return record.y[demodulator];
    default:
        return record.theta[demodulator];
    }
}

} // namespace

numeric_hs_manager::numeric_hs_manager(QWidget *parent)
    : QWidget(parent),
      form(new numeric_hs_manager_form)
{
    form->setup_ui(this);
    numeric_style_init(light_theme);
    qRegisterMetaType<rxy_measure_info_t>("rxy_measure_info_t");
    connect(this, &numeric_hs_manager::monitor_numeric_display_data_sned, this,
            &numeric_hs_manager::lock_in_numeric_monitor_dynamic_display_handle_slot, Qt::QueuedConnection);
    connect(form->monitor_display_class_treeview, &tree_list_view_tools::item_selected, this,
            &numeric_hs_manager::tree_list_select_slot);
    connect(form->monitor_display_class_treeview, &tree_list_view_tools::item_deselected, this,
            &numeric_hs_manager::tree_list_canncel_slot);
}

numeric_hs_manager::~numeric_hs_manager()
{
    delete form;
}

void numeric_hs_manager::numeric_style_init(int theme)
{
    init_numeric_resources();
    const int style = theme == light_theme ? 0 : 1;
    setStyleSheet(tools::read_text_file(QString::fromLatin1(theme_styles[style])));
}

void numeric_hs_manager::append_records(const app_measure_batch_ptr &batch)
{
    measure_batch_intake<rxy_measure_info_t>::read(batch, [this](const rxy_measure_info_t *records, qsizetype count) {
        model.offer_records(records, count);
    });
}

void numeric_hs_manager::append_records(const QVector<rxy_measure_info_t> &records)
{
    model.offer_records(records.constData(), records.size());
}

// A tick that shows nothing leaves the pick where the last shown record put it.
void numeric_hs_manager::display_step()
{
    rxy_measure_info_t record{};
    if (tools::is_in_tab_widget(this) && built && model.take_pick(record)) {
        use_set_frequencies(record);
        emit monitor_numeric_display_data_sned(record);
    }
    model.drop_pick();
}

bool numeric_hs_manager::newest_record(const QVector<rxy_measure_info_t> &records, rxy_measure_info_t &out)
{
    if (records.isEmpty() || !model.pick_newest_record(records, out))
        return false;
    use_set_frequencies(out);
    return true;
}

void numeric_hs_manager::use_set_frequencies(rxy_measure_info_t &record) const
{
    for (int oscillator = 0; oscillator < 2; ++oscillator) {
        int32_t internal_reference = 0;
        store.get_lock_in_parameter(&internal_reference, cfg_lock_in_ref_mode, oscillator, 0);
        if (internal_reference == 0)
            continue;
        double set_frequency = 0.0;
        store.get_lock_in_parameter(&set_frequency, cfg_lock_in_ref_int_freq, oscillator, 0);
        record.osc_freq[oscillator] = set_frequency;
    }
}

QVector<int> numeric_hs_manager::tile_codes() const
{
    const numeric_unit_t *last = model.last_unit();
    if (!last || last->index == -1)
        return {};
    return lock_in_numeric_monitor_tools::list_numeric_unit_kinds(last);
}

// Every connect: a new tree from the new description and the default tiles
// in place of whatever tiles were there.
void numeric_hs_manager::interface_rebuild_slot(QString /*string_data*/)
{
    built = false;
    model.refresh_description();
    tree_list_view_tools *tree = form->monitor_display_class_treeview;
    QAbstractItemModel *old_tree = tree->model();
    QItemSelectionModel *old_selection = tree->selectionModel();
    tree->set_tree_model(model.build_signal_tree(tree));
    delete old_selection;
    delete old_tree;
    // The chain starts anew before the count is checked, so no later tile
    // operation meets the tiles of the previous instrument.
    model.start_chain();
    if (model.input_count() > max_input_count)
        return;
    lay_default_units(model.input_count());
    built = true;
}

void numeric_hs_manager::lay_default_units(qint16 input_count)
{
    const int rows = std::min<int>(input_count, int(default_rows.size()));
    for (int input = 0; input < rows; ++input) {
        const default_row &row = default_rows[std::size_t(input)];
        for (int code : row.codes)
            add_unit(code);
        layout_units();
        for (const char *item : default_group_items)
            form->monitor_display_class_treeview->select_item(QString::fromLatin1(row.group),
                                                              QString::fromLatin1(item));
        form->monitor_display_class_treeview->select_item(QStringLiteral("OSC"),
                                                          QString::fromLatin1(row.oscillator_item));
    }
}

void numeric_hs_manager::add_unit(int quantity_code)
{
    std::unique_ptr<numeric_unit_t> unit =
        lock_in_numeric_monitor_tools::create_numeric_unit(quantity_code, form->monitor_widget);
    model.set_oscillator_range(unit.get());
    QPushButton *close_button = unit->close_button;
    model.set_last_unit(lock_in_numeric_monitor_tools::append_numeric_unit(std::move(unit), model.last_unit()));
    if (close_button)
        connect(close_button, &QPushButton::clicked, this,
                &numeric_hs_manager::lock_in_numeric_monitor_close_button_handle_slot);
}

void numeric_hs_manager::relayout_units()
{
    if (built)
        layout_units();
}

// The tiles flow in rows as wide as the tile area, which grows downward to
// hold them; without tiles nothing moves.
void numeric_hs_manager::layout_units()
{
    lock_in_numeric_monitor_tools::set_area_minimum_height(
        lock_in_numeric_monitor_tools::layout_numeric_units(form->auxiliary_button,
                                                            quint32(form->monitor_widget->width()), model.last_unit()),
        form->monitor_widget);
}

// Tiles are added only to a built window: before the first rebuild there is
// no chain, and a window left unbuilt never lays out or updates its tiles.
void numeric_hs_manager::tree_list_select_slot(QMap<QString, QStringList> result)
{
    if (!built)
        return;
    for (int code : numeric_monitor_model::codes_of_selection(result))
        add_unit(code);
    relayout_units();
}

void numeric_hs_manager::tree_list_canncel_slot(QMap<QString, QStringList> result)
{
    for (int code : numeric_monitor_model::codes_of_selection(result))
        model.set_last_unit(lock_in_numeric_monitor_tools::remove_numeric_units_of_kind(code, model.last_unit()));
    relayout_units();
}

void numeric_hs_manager::lock_in_numeric_monitor_close_button_handle_slot()
{
    int removed_code = -1;
    model.set_last_unit(
        lock_in_numeric_monitor_tools::remove_numeric_unit(qobject_cast<QPushButton *>(sender()), model.last_unit(),
                                                           removed_code));
    if (removed_code >= 0) {
        const QPair<QString, QString> item = numeric_monitor_model::tree_item_of_code(removed_code);
        form->monitor_display_class_treeview->deselect_item(item.first, item.second);
    }
    relayout_units();
}

void numeric_hs_manager::lock_in_numeric_monitor_dynamic_display_handle_slot(rxy_measure_info_t data_pool_configure)
{
    QVector<double> values;
    QVector<bool> current_flags;
    tile_inputs(data_pool_configure, values, current_flags);
    lock_in_numeric_monitor_tools::update_numeric_units(values, current_flags, model.last_unit());
}

int numeric_hs_manager::input_source(int input) const
{
    int32_t source = 0;
    store.get_lock_in_parameter(&source, cfg_lock_in_input_source, 0, input);
    return source;
}

// One value and one current-input flag per tile. Noise and AUX inputs come
// from the newest configuration record, everything else from the streamed
// record. Demodulators 5..8 belong to input 2 unless there is one input.
void numeric_hs_manager::tile_inputs(const rxy_measure_info_t &record, QVector<double> &values,
                                     QVector<bool> &current_flags) const
{
    const qint16 inputs = model.input_count();
    const bool one_input = inputs == 1;
    const bool input_1_current = inputs >= 1 && input_source(0) == current_input_source;
    const bool input_2_current = inputs >= 2 && input_source(1) == current_input_source;
    rxy_measure_info_t config{};
    store.get_lock_in_parameter(&config, cfg_lock_in_measure_record, 0, 0);

    for (int code : lock_in_numeric_monitor_tools::list_numeric_unit_kinds(model.last_unit())) {
        const int demodulator = code % 8;
        const bool demodulator_current = (demodulator < 4 || one_input) ? input_1_current : input_2_current;
        double value = 0.0;
        bool current = false;
        if (code >= 0 && code < 32) {
            value = demodulator_value(record, code / 8, demodulator);
            current = demodulator_current;
        } else if (code >= 32 && code < 48) {
            value = code < 40 ? config.x_noise[demodulator] : config.y_noise[demodulator];
            current = demodulator_current;
        } else if (lock_in_numeric_monitor_tools::is_oscillator_code(code)) {
            value = record.osc_freq[code - lock_in_numeric_monitor_tools::oscillator_1_code];
            current = one_input && input_1_current;
        } else if (code >= 50 && code <= 53) {
            value = config.aux_in[code - 50];
        }
        values.append(value);
        current_flags.append(current);
    }
}

void numeric_hs_manager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout_units();
}

void numeric_hs_manager::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout_units();
}
