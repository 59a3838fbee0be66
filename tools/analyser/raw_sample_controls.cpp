/*
 * Keeps the rate, length and source boxes in step with the instrument in both directions. Picks
 * enter through the choose methods and repick, which note the new value in shown and return the
 * command text; chosen then restarts both the wait for newer blocks and the filter. Reports enter
 * through the offer methods, which move a box only once reports count again and the filter agrees.
 * A running rate that the list lacks gets an extra row, reported_row, and code that handles rate
 * rows has to allow for it.
 */
#include "tools/analyser/raw_sample_controls.h"

#include "model/command_builders.h"
#include "toolkit/lock_in_component_tools.h"
#include "tools/analyser/raw_sample_rate.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using tools = lock_in_component_tools;

// Commands of make_scope_command.
constexpr int rate_code = 0;
constexpr int length_code = 1;
constexpr int source_code = 2;

// A source whose text contains this word, in this case of letters, takes the rates of rates_l and
// the divider memory of aux_list.
const QString aux_source = QStringLiteral("Auxin");

// A rate written as the descriptions write theirs ("9.76562 kHz").
QString rate_text(double hz)
{
    const struct {
        double scale;
        const char *unit;
    } steps[] = {{1e6, " MHz"}, {1e3, " kHz"}, {1, " Hz"}};
    // The last step takes whatever is left, rates under 1 Hz included: 0.5 becomes "0.5 Hz".
    for (const auto &step : steps) {
        if (hz >= step.scale || step.scale == 1)
            return QString::number(hz / step.scale, 'g', 6) + QLatin1String(step.unit);
    }
    return QString();
}

} // namespace

raw_sample_controls::raw_sample_controls(QComboBox *rate_box, QComboBox *length_box, QComboBox *source_box,
                                         const lists &options, double clock_hz)
    : rate_box(rate_box),
      length_box(length_box),
      source_box(source_box),
      options(options),
      source_map(options.sources),
      clock_hz(clock_hz)
{
}

void raw_sample_controls::fill()
{
    // The rate box starts with rates_h whatever the source; set_trigger_source puts in the list
    // that fits.
    tools::set_combobox_items_quiet(options.rates_h, rate_box);
    tools::set_combobox_items_quiet(options.lengths, length_box);
    tools::set_combobox_items_quiet(source_map.rows(), source_box);
}

void raw_sample_controls::set_rate_divider(int reported)
{
    // A divider that gives no rate changes neither the box nor the values kept.
    if (!raw_sample_rate::rate_hz(clock_hz, reported))
        return;
    show_rate(reported);
    shown.rate_divider = reported;
    // Remembered for each list apart, so that choose_source can return to the rate a list last ran
    // at.
    list_dividers[shown_list] = reported;
}

void raw_sample_controls::set_sample_length(int shown_points)
{
    // The box shows half the instrument's count: 1024 points are a length of 2048.
    shown.length = 2 * shown_points;
    tools::set_combobox_text_quiet(QString::number(shown_points), length_box);
}

std::optional<QString> raw_sample_controls::set_trigger_source(int index)
{
    const int row = source_map.row_of_index(index);
    if (row < 0)
        return std::nullopt;
    source = index;
    shown.source = index;
    // Saved before shown_list is overwritten: choose_source compares the two to learn whether the
    // rate list changed with the source.
    list_before_source = shown_list;
    shown_list = list_of(index);
    const QString text = options.sources.at(index);
    tools::set_combobox_index_quiet(row, source_box);
    tools::set_combobox_items_quiet(rates_for(text), rate_box);
    // The extra row went with the old items. Without this reset, show_rate would start by removing
    // a listed row at the stale position.
    reported_row = -1;
    if (raw_sample_rate::rate_hz(clock_hz, shown.rate_divider))
        show_rate(shown.rate_divider);
    else
        tools::set_combobox_index_quiet(0, rate_box);
    return text;
}

QString raw_sample_controls::source_text() const
{
    return source_map.row_of_index(source) < 0 ? QString() : options.sources.at(source);
}

QString raw_sample_controls::rate_command(int row) const
{
    const std::optional<quint32> rate_divider = row_divider(row);
    return rate_divider ? make_scope_command(rate_code, QString::number(*rate_divider)) : QString();
}

QString raw_sample_controls::length_command(int row) const
{
    if (row < 0 || row >= length_box->count())
        return QString();
    bool ok = false;
    const qint64 shown_points = length_box->itemText(row).toLongLong(&ok);
    // The doubled count has to fit 32 bits: 1073741823 points pass as 2147483646, one more is
    // refused. The toInt calls in choose_length and row_count rely on this check.
    if (!ok || shown_points <= 0 || 2 * shown_points > std::numeric_limits<qint32>::max())
        return QString();
    return make_scope_command(length_code, QString::number(2 * shown_points));
}

QString raw_sample_controls::source_command(int index) const
{
    if (source_map.row_of_index(index) < 0)
        return QString();
    QString command = make_scope_command(source_code, QString::number(index));
    // The rate is read from the box as it stands, so choose_source has to move the box before it
    // asks for this command.
    const QString rate = rate_command(rate_box->currentIndex());
    if (!rate.isEmpty())
        command += QLatin1Char(';') + rate;
    return command;
}

QString raw_sample_controls::choose_rate(int row)
{
    if (const std::optional<quint32> rate_divider = row_divider(row)) {
        shown.rate_divider = int(*rate_divider);
        list_dividers[shown_list] = shown.rate_divider;
        // sent_value is what repick holds against the reports, and picked_row tells it that this
        // pick has already been sent.
        sent_value[repick_divider] = shown.rate_divider;
        picked_row[repick_divider] = true;
    }
    return chosen(rate_command(row));
}

QString raw_sample_controls::choose_length(int row)
{
    const QString command = length_command(row);
    if (!command.isEmpty()) {
        shown.length = 2 * length_box->itemText(row).toInt();
        sent_value[repick_length_count] = shown.length;
        picked_row[repick_length_count] = true;
    }
    return chosen(command);
}

// A pick that changed the row was sent as the box changed.
QString raw_sample_controls::repick(const QComboBox *box, int row)
{
    const bool rate = box == rate_box;
    if (!rate && box != length_box)
        return QString();
    const repick_kind kind = rate ? repick_divider : repick_length_count;
    const std::optional<int> value = row_count(kind, row);
    // The exchange stands first so that the flag is used up whatever the other tests say. After a
    // pick that changed the row it is true and nothing is sent twice; the next pick of the same
    // row finds it false and sends again, unless the value already runs.
    if (std::exchange(picked_row[kind], false) || !value || runs(kind, *value))
        return QString();
    const QString command = rate ? choose_rate(row) : choose_length(row);
    // The choose call set the flag again; left true, it would swallow the next pick of this row.
    picked_row[kind] = false;
    return command;
}

// Gives the row's value in the instrument's counts, as sent_value and reported_value hold them:
// the divider for a rate, 2048 for the length row "1024".
std::optional<int> raw_sample_controls::row_count(repick_kind kind, int row) const
{
    if (kind == repick_divider) {
        const std::optional<quint32> rate_divider = row_divider(row);
        return rate_divider ? std::optional<int>(int(*rate_divider)) : std::nullopt;
    }
    if (length_command(row).isEmpty())
        return std::nullopt;
    return 2 * length_box->itemText(row).toInt();
}

// A report may be of before the last command (a late block placed wrong):
// only both agreeing tell what runs.
bool raw_sample_controls::runs(repick_kind kind, int value) const
{
    // With nothing sent yet the report decides alone. After 4 was sent, a reported 8 means that 4
    // does not run, so repick sends it again.
    return (!sent_value[kind] || *sent_value[kind] == value) && reported_value[kind] == value;
}

// Within one list the divider that runs stays, listed or not. Another list
// comes back to the rate it ran at, or takes a listed one for a rate it lacks.
QString raw_sample_controls::choose_source(int index)
{
    if (source_map.row_of_index(index) < 0)
        return QString();
    const bool on_reported_row = reported_row >= 0 && rate_box->currentIndex() == reported_row;
    // shown_list is moved by set_trigger_source, not here, so that call for the new source has to
    // come first.
    if (shown_list != list_before_source) {
        // First choice is the divider this list last ran at. The nearest listed rate is used only
        // when that one is not listed and the box stands on the extra row.
        int row = listed_row_of(list_dividers[shown_list]);
        if (row < 0 && on_reported_row)
            row = nearest_listed_row();
        if (row >= 0) {
            // Converted while reported_row is still set, since dropping the extra row moves the
            // rows after it up by one.
            row = listed_row(row);
            drop_reported_row();
            tools::set_combobox_index_quiet(row, rate_box);
        }
    }
    const QString command = source_command(index);
    // Notes the divider that went into the source's line as shown and sent. The returned text is
    // not needed, as command already contains it, and the call to chosen below then marks the
    // whole line as the last command.
    choose_rate(rate_box->currentIndex());
    return chosen(command);
}

bool raw_sample_controls::offer_rate_divider(int reported)
{
    if (!raw_sample_rate::rate_hz(clock_hz, reported))
        return false;
    // Stored before the test, because reports_count compares offered with shown: the report that
    // shows the pick can itself end the wait.
    offered.rate_divider = reported;
    if (!reports_count())
        return false;
    reported_value[repick_divider] = reported;
    if (!filter.offer(divider_kind, 0, shown.rate_divider, reported))
        return false;
    set_rate_divider(reported);
    return true;
}

bool raw_sample_controls::offer_reported_length(int reported)
{
    const int shown_points = reported / 2;
    offered.length = reported;
    if (!reports_count())
        return false;
    reported_value[repick_length_count] = reported;
    // The filter compares points, as the box shows them, while offered and reported_value keep the
    // instrument's count.
    if (!filter.offer(length_kind, 0, shown.length / 2, shown_points))
        return false;
    set_sample_length(shown_points);
    return true;
}

std::optional<QString> raw_sample_controls::offer_trigger_source(int reported)
{
    // An index that names no offered source is no report at all.
    if (source_map.row_of_index(reported) < 0)
        return std::nullopt;
    offered.source = reported;
    if (!reports_count() || !filter.offer(source_kind, 0, source, reported))
        return std::nullopt;
    return set_trigger_source(reported);
}

bool raw_sample_controls::offer_input_kind(int reported)
{
    // No command built here sets the kind, so its reports do not wait for reports_count.
    if (!filter.offer(input_kind_kind, 0, kind_of_input, reported))
        return false;
    kind_of_input = reported;
    return true;
}

QMap<QString, page_value_rule> raw_sample_controls::page_rules(const QString &prefix) const
{
    // The start values are the far ends, so the first valid length replaces both. Lengths of 256
    // and 4096 points allow 512 to 8192 on the page; with no valid length, min and max leave just
    // 2. Entries above half the 32-bit maximum are skipped, as their double would not fit.
    qint64 shortest = std::numeric_limits<qint32>::max() / 2;
    qint64 longest = 1;
    for (const QString &length : options.lengths) {
        bool ok = false;
        const qint64 listed = length.toLongLong(&ok);
        if (ok && listed > 0 && listed <= std::numeric_limits<qint32>::max() / 2) {
            shortest = std::min(shortest, listed);
            longest = std::max(longest, listed);
        }
    }
    return {
        {prefix + QLatin1String("source"), page_value_rule::option_index(options.sources)},
        {prefix + QLatin1String("rate"), page_value_rule::integer(1, std::numeric_limits<quint32>::max())},
        {prefix + QLatin1String("length"), page_value_rule::integer(2 * std::min(shortest, longest), 2 * longest)},
    };
}

const QStringList &raw_sample_controls::rates_for(const QString &source_text) const
{
    return source_text.contains(aux_source) ? options.rates_l : options.rates_h;
}

raw_sample_controls::rate_list raw_sample_controls::list_of(int source_index) const
{
    // Has to test the same word as rates_for, or a divider would be remembered under the wrong
    // list. An index out of range counts as signal_list.
    return source_index >= 0 && source_index < options.sources.size() &&
                   options.sources.at(source_index).contains(aux_source)
               ? aux_list
               : signal_list;
}

// The reports counted so far may be of the store before the command: the
// count starts again.
QString raw_sample_controls::chosen(const QString &command)
{
    // An empty command means that nothing is sent, so neither the wait nor the filter starts
    // again.
    if (!command.isEmpty()) {
        after_choice.sent(command);
        filter.reset();
    }
    return command;
}

bool raw_sample_controls::reports_count()
{
    return !after_choice.waiting(reports_show_pick());
}

bool raw_sample_controls::reports_show_pick() const
{
    // All three have to match: after a pick of the rate, length and source agree even in a report
    // from before the command.
    return offered.rate_divider == shown.rate_divider && offered.length == shown.length
        && offered.source == shown.source;
}

int raw_sample_controls::listed_row_of(int divider) const
{
    // A divider of 0 or less matches no row. The extra row is passed over because choose_source is
    // about to drop it.
    for (int row = 0; divider > 0 && row < rate_box->count(); ++row) {
        if (row != reported_row && row_divider(row) == std::optional<quint32>(quint32(divider)))
            return row;
    }
    return -1;
}

// The row whose rate the instrument's divider selects, or whose text gives
// the divider's rate to the digits it is written with; a rate the list lacks
// is shown as reported, on a row of its own among the listed rates, rather
// than as a neighbour the instrument does not run at.
void raw_sample_controls::show_rate(int reported)
{
    // Has to come first, so that the search sees listed rows only and the position found stays
    // right for the insertion.
    drop_reported_row();
    const double rate_hz = clock_hz / reported;
    int below = rate_box->count();
    for (int row = 0; row < rate_box->count(); ++row) {
        const QString text = rate_box->itemText(row);
        const std::optional<double> listed = tools::parse_value_with_unit(text);
        if (raw_sample_rate::divider_of_rate_text(text, clock_hz) == std::optional<quint32>(quint32(reported)) ||
            raw_sample_rate::text_gives_rate(text, rate_hz)) {
            tools::set_combobox_index_quiet(row, rate_box);
            return;
        }
        // Finds the first slower row, which keeps a list that runs from fast to slow in order: 20
        // MHz among 60, 30 and 15 MHz gets row 2, before 15. If none is slower, the new row goes
        // to the end.
        if (below == rate_box->count() && listed && *listed < rate_hz)
            below = row;
    }
    // Inserting and selecting would otherwise emit the box's signals, as if the user had picked a
    // rate.
    const QSignalBlocker quiet(rate_box);
    rate_box->insertItem(below, rate_text(rate_hz));
    rate_box->setCurrentIndex(below);
    reported_row = below;
    reported_row_divider = reported;
}

void raw_sample_controls::drop_reported_row()
{
    if (reported_row < 0)
        return;
    const QSignalBlocker quiet(rate_box);
    rate_box->removeItem(reported_row);
    reported_row = -1;
}

// Nearest by ratio, as the lists space their rates: each half the one before.
int raw_sample_controls::nearest_listed_row() const
{
    const std::optional<double> rate_hz = raw_sample_rate::rate_hz(clock_hz, reported_row_divider);
    int nearest = -1;
    double nearest_distance = std::numeric_limits<double>::infinity();
    // Without a valid rate for the extra row's divider the loop does not run, and the result is
    // -1.
    for (int row = 0; rate_hz && row < rate_box->count(); ++row) {
        const std::optional<double> listed = tools::parse_value_with_unit(rate_box->itemText(row));
        if (row == reported_row || !listed || !row_divider(row))
            continue;
        // For 14.5 kHz between 20 and 10 kHz the ratios are about 1.38 and 1.45, so 20 is taken
        // although 10 is closer in hertz. On a tie the earlier row stays.
        const double distance = std::abs(std::log(*listed / *rate_hz));
        if (distance < nearest_distance) {
            nearest = row;
            nearest_distance = distance;
        }
    }
    return nearest;
}

// A reported rate's own row stands for the divider reported, which its
// text gives only to six digits.
std::optional<quint32> raw_sample_controls::row_divider(int row) const
{
    if (row < 0 || row >= rate_box->count())
        return std::nullopt;
    if (row == reported_row)
        return quint32(reported_row_divider);
    return raw_sample_rate::divider_of_rate_text(rate_box->itemText(row), clock_hz);
}

int raw_sample_controls::listed_row(int row) const
{
    // With the extra row at 3, row 5 becomes 4 once it is removed, while row 2 stays 2.
    return reported_row >= 0 && row > reported_row ? row - 1 : row;
}

QString raw_sample_controls::page_value_command(const QString &prefix, const QString &key, const QString &value)
{
    const QString command = page_command(prefix, key, value);
    // A value sent from the page counts as the last one sent, so repick compares the reports with
    // it rather than with an older pick.
    if (!command.isEmpty() && key == prefix + QLatin1String("rate"))
        sent_value[repick_divider] = value.toInt();
    else if (!command.isEmpty() && key == prefix + QLatin1String("length"))
        sent_value[repick_length_count] = value.toInt();
    return command;
}

QString raw_sample_controls::page_command(const QString &prefix, const QString &key, const QString &value)
{
    // A key without the prefix gives an empty name, which matches no setting: the code is -1 and
    // the result empty.
    const QString name = key.startsWith(prefix) ? key.mid(prefix.size()) : QString();
    const int code = name == QLatin1String("rate")     ? rate_code
                     : name == QLatin1String("length") ? length_code
                     : name == QLatin1String("source") ? source_code
                                                       : -1;
    const QString command = code < 0 ? QString() : make_scope_command(code, value);
    // The semicolon is added only to a real command, since page_value_command takes an empty text
    // as nothing to send.
    return command.isEmpty() ? QString() : command + QLatin1Char(';');
}
