/*
 * Routes values between the window, the controls and the command texts for every panel derived
 * from it. A derived class registers its kinds with add_kind; both setters then look the kind up
 * through slot_for, and the read-back setter also asks the filter before it shows anything. In the
 * other direction, confirmed_value and chosen_option read a control, command builds the text and
 * send emits it. The entries hold the shown values, which the show operations must keep current
 * because the filter and the edits compare against them.
 */
#include "panels/parameter_panel.h"

#include "model/command_builders.h"
#include "toolkit/help_note_store.h"
#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>

using tools = lock_in_component_tools;

namespace {

// Presence entries of a row panel: column 0, one per row.
constexpr int row_count = 8;

} // namespace

// No kind is registered yet, so both setters do nothing until the derived class has called
// add_kind.
parameter_panel::parameter_panel(QWidget *parent, const QVector<component_entry> &entries, int channel)
    : QWidget(parent),
      entries(entries),
      panel_channel(channel)
{
}

// The widgets outlive the panel's own parts: an edit that has the focus
// finishes its editing when it is deleted, and that must not reach a slot of
// a panel that is gone.
parameter_panel::~parameter_panel()
{
    // The search is recursive, and only connections that end at this panel are cut. It has to
    // happen here, because QWidget's destructor deletes the children after this body has finished.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

// Bypasses the read-back filter, so the value appears on the first call.
void parameter_panel::set_parameter_value(const void *value, unsigned kind, quint16 row)
{
    double shown = 0;
    if (const kind_slot *slot = slot_for(kind, row, value, &shown))
        slot->show(row, shown);
}

bool parameter_panel::readback_parameter_value(const void *value, unsigned kind, quint16 row)
{
    double reported = 0;
    const kind_slot *slot = slot_for(kind, row, value, &reported);
    // The order matters: the slot check guards the entry index, and a kind that is not followed
    // never reaches the filter, so its reports are not counted.
    if (!slot || !follows_read_back(kind) || !filter.offer(kind, row, entries[slot->first_entry + row].value, reported))
        return false;
    slot->show(row, reported);
    return slot->redraws;
}

// Checks pointer, kind and row before it reads the value, and writes to read only on success. Row
// 3 of a kind whose first entry is 8 belongs to entry 11. The returned pointer leads into the
// kinds map, so it must not be kept across an add_kind call.
const parameter_panel::kind_slot *parameter_panel::slot_for(unsigned kind, quint16 row, const void *value,
                                                            double *read) const
{
    const auto found = kinds.constFind(kind);
    if (!value || found == kinds.cend() || row >= found->rows)
        return nullptr;
    // The registered type alone decides how the untyped pointer is read. A caller that passes an
    // int for a real kind would have memory beyond that int read as part of a double.
    if (found->type == value_type::real) {
        *read = *static_cast<const double *>(value);
        return &*found;
    }
    const int number = *static_cast<const int *>(value);
    // An index the list does not offer is not the instrument's choice of a
    // shown option: it is not looked up, and it does not count.
    if (found->type == value_type::option && options(found->first_entry + row).row_of_index(number) < 0)
        return nullptr;
    *read = number;
    return &*found;
}

void parameter_panel::add_kind(unsigned kind, value_type type, int first_entry, int rows,
                               std::function<void(int, double)> show, bool redraws)
{
    // A kind whose entries lie outside the description is never offered.
    if (first_entry < 0 || first_entry + rows > entries.size())
        rows = 0;
    // With rows set to 0 every row number fails the check in slot_for. With 8 entries, first_entry
    // 6 and 3 rows give 9, so the whole kind is switched off, not just its last row. Registering a
    // kind again replaces its slot.
    kinds.insert(kind, kind_slot{type, first_entry, rows, std::move(show), redraws});
}

option_index_map parameter_panel::options(int index) const
{
    return option_index_map(entries[index].description.values.value(0));
}

QString parameter_panel::option_text(int index, int option) const
{
    return entries[index].description.values.value(0).value(option);
}

void parameter_panel::fill_options(QComboBox *box, int index) const
{
    tools::set_combobox_items_quiet(options(index).rows(), box);
}

void parameter_panel::show_option(QComboBox *box, int index, int option)
{
    // The value is stored even if the list does not offer it; the box then keeps its former row.
    entries[index].value = option;
    const int row = options(index).row_of_index(option);
    if (row >= 0)
        tools::set_combobox_index_quiet(row, box);
}

// A row number is not the instrument's index when some options are not offered, so commands must
// use this result and not currentIndex.
int parameter_panel::chosen_option(const QComboBox *box, int index) const
{
    return options(index).index_of_row(box->currentIndex());
}

std::optional<double> parameter_panel::confirmed_value(QLineEdit *edit, int index, line_edit_commit::value_kind kind,
                                                       const std::function<void()> &show_again,
                                                       const std::function<double(double)> &to_instrument,
                                                       const std::optional<QString> &typed_unit)
{
    // Taking the focus away makes the edit emit editingFinished, which brings the slot here a
    // second time without the focus. Returning nothing now keeps one Return key from sending the
    // command twice.
    if (tools::clear_focus_if_focused(edit))
        return std::nullopt;
    const component_entry &shown = entries[index];
    // With a converter, kind is ignored; without one, typed_unit is ignored.
    const line_edit_commit commit = to_instrument
                                        ? line_edit_commit::take(edit, shown.value, shown.description, to_instrument,
                                                                 typed_unit)
                                        : line_edit_commit::take(edit, shown.value, shown.description, kind);
    switch (commit.what) {
    case line_edit_commit::outcome::untouched:
        return std::nullopt;
    case line_edit_commit::outcome::restore:
        show_again();
        return std::nullopt;
    case line_edit_commit::outcome::send:
        break;
    }
    // The entry is left unchanged; its value moves only when a show operation stores a new one.
    return commit.value;
}

// The instrument's channel is the panel's plus the row: channel 1 and row 2 address channel 3.
QString parameter_panel::command(int code, const QStringList &values, int row, bool indexed) const
{
    return make_parameter_command(code, indexed ? 1 : 0, values, quint16(panel_channel + row));
}

void parameter_panel::send(const QString &text)
{
    if (!text.isEmpty())
        emit command_signal(text);
}

void parameter_panel::load_notes(const std::vector<note_target> &targets)
{
    const QJsonObject notes = help_note_store::load(QString::fromLatin1(help_note_store::lock_in_notes));
    if (notes.isEmpty())
        return;
    for (const note_target &target : targets) {
        const QString note = target.section.isEmpty() ? help_note_store::top_level_note(notes, target.key)
                                                      : help_note_store::note(notes, target.section, target.key);
        for (const QString &widget : target.widgets)
            help_note_store::set_note_tooltip(note, widget, this);
    }
}

// Counts flags and does not look for the highest row: flags on rows 0, 1 and 3 give 3.
int parameter_panel::channel_count() const
{
    int present = 0;
    for (int row = 0; row < row_count && row < entries.size(); ++row)
        present += entries[row].flag ? 1 : 0;
    return present;
}

// The channel changes first so that channel_changed already sees the new one, and the reset keeps
// reports for the old channel from counting towards the new.
void parameter_panel::set_channel(unsigned channel)
{
    panel_channel = int(channel);
    filter.reset();
    channel_changed();
}

// The channel argument, not the panel's own channel, selects the keys and goes into the commands,
// so a page can be applied to a channel that is not on show.
void parameter_panel::apply_page_settings(const QMap<QString, QString> &page, int channel)
{
    const std::vector<page_key> keys = page_keys(channel);
    QMap<QString, page_value_rule> rules;
    for (const page_key &key : keys)
        rules.insert(key.key, key.rule);
    const QMap<QString, QString> checked = page_value_rule::checked_page(page, rules, page_name(channel));
    QString text;
    for (const QString &command_text : page_commands(checked, keys, channel)) {
        // Empty commands add no separator: "A", "" and "B" become "A;B;". If nothing is left, send
        // emits nothing.
        if (!command_text.isEmpty())
            text += command_text + QLatin1Char(';');
    }
    send(text);
}

QString parameter_panel::page_name(int channel) const
{
    return QStringLiteral("%1 %2").arg(objectName()).arg(channel);
}

bool parameter_panel::follows_read_back(unsigned) const
{
    return true;
}

std::vector<parameter_panel::page_key> parameter_panel::page_keys(int) const
{
    return {};
}

QStringList parameter_panel::page_commands(const QMap<QString, QString> &checked, const std::vector<page_key> &keys,
                                           int channel) const
{
    QStringList commands;
    // QMap iterates in ascending key order, so the order of the keys list does not affect the
    // order of the commands. A key listed twice yields one command per listing.
    for (auto it = checked.cbegin(); it != checked.cend(); ++it) {
        for (const page_key &key : keys) {
            if (key.key == it.key())
                commands.append(make_parameter_command(key.code, key.indexed ? 1 : 0, {it.value()}, quint16(channel)));
        }
    }
    return commands;
}
