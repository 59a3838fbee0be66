/*
 * Translates between signal-tree items and quantity codes, and thins the streamed records to one
 * pick for display. refresh_description has to run first, because the tree, the oscillator ranges
 * and the clock used for picking all come from its copy. offer_records fills the waiting pick,
 * take_pick hands it out and makes its tick the reference, and drop_pick goes back to the last
 * shown tick. start_chain clears the tiles and sets the head that new ones follow.
 */
#include "tools/numeric/numeric_monitor_model.h"

#include "model/lock_in_math.h"

#include <QRegularExpression>
#include <QStandardItemModel>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// A record holds eight demodulators and four AUX inputs: the tree offers no
// more, whatever the description counts, so every code stays within them.
constexpr int record_demodulators = 8;
constexpr int record_aux_inputs = 4;

constexpr int first_noise_code = 32;
constexpr int first_aux_code = 50;
constexpr int last_aux_code = 53;

// Items of a demodulator group in tree order, and the offset from the
// demodulator number n to the item's quantity code.
struct demodulator_item {
    const char *text;
    int code_offset;
};
// Each offset is 8 * row - 1, with rows in the order of items_by_code_row. X of demodulator 3 is 3
// + 7 = 10, and 10 / 8 = 1 leads back to "X ". The trailing blanks belong to the texts, which are
// compared whole.
constexpr std::array<demodulator_item, 4> demodulator_items{{{"X ", 7}, {"Y ", 15}, {"R ", -1}, {"Theta ", 23}}};
// Item texts of code div 8 for codes 0..31.
constexpr std::array<const char *, 4> items_by_code_row{{"R ", "X ", "Y ", "Theta "}};

const QString demodulator_group = QStringLiteral("DEMOD %1");
const QString x_noise_item = QStringLiteral("X NOISE %1");
const QString y_noise_item = QStringLiteral("Y NOISE %1");
const QString oscillator_items[] = {QStringLiteral("OSC Freq 1"), QStringLiteral("OSC Freq 2")};
const QString aux_item = QStringLiteral("AUXIN %1");

// The trailing number of a text ("DEMOD 3" -> 3); none when it has none.
bool trailing_number(const QString &text, int &number)
{
    static const QRegularExpression digits(QStringLiteral("\\D*(\\d+)$"));
    const QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch())
        return false;
    // Digits too many for an int make toInt fail, and the caller then skips the text as if it had
    // no number.
    bool ok = false;
    number = match.captured(1).toInt(&ok);
    return ok;
}

void codes_of_demodulator(const QString &key, const QStringList &texts, QVector<int> &codes)
{
    int n = 0;
    if (!trailing_number(key, n))
        return;
    for (const QString &text : texts) {
        for (const demodulator_item &item : demodulator_items) {
            if (text == QLatin1String(item.text))
                codes.append(n + item.code_offset);
        }
    }
}

void codes_of_noise(const QStringList &texts, QVector<int> &codes)
{
    for (const QString &text : texts) {
        int t = 0;
        if (!trailing_number(text, t))
            continue;
        // "X NOISE 5" becomes 5 + 31 = 36 and "Y NOISE 1" becomes 1 + 39 = 40, so the X codes
        // start at 32 and the Y codes at 40.
        if (text.contains(QLatin1String("X NOISE ")))
            codes.append(t + 31);
        else if (text.contains(QLatin1String("Y NOISE ")))
            codes.append(t + 39);
    }
}

void codes_of_oscillators(const QStringList &texts, QVector<int> &codes)
{
    for (const QString &text : texts) {
        for (int k = 0; k < 2; ++k) {
            if (text == oscillator_items[k])
                codes.append(lock_in_numeric_monitor_tools::oscillator_1_code + k);
        }
    }
}

void codes_of_aux_inputs(const QStringList &texts, QVector<int> &codes)
{
    for (const QString &text : texts) {
        int n = 0;
        if (trailing_number(text, n))
            codes.append(n + 49);
    }
}

// The group owns its children, and the caller owns the group until it is appended to a parent or a
// model.
QStandardItem *group_of(const QString &text, const QStringList &children)
{
    auto *group = new QStandardItem(text);
    for (const QString &child : children)
        group->appendRow(new QStandardItem(child));
    return group;
}

} // namespace

void numeric_monitor_model::refresh_description()
{
    copy = instrument_description_copy(instrument_description_instance());
    // shown is cleared before drop_pick, which copies it into offered; in the other order offered
    // would keep a tick of the earlier stream.
    shown = {};
    drop_pick();
    inputs = qint16(copy.instrument_channels);
}

QStandardItemModel *numeric_monitor_model::build_signal_tree(QWidget *tree) const
{
    if (!tree)
        return nullptr;
    // The tree widget as parent frees the model at the latest; interface_rebuild_slot deletes a
    // replaced one sooner.
    auto *model = new QStandardItemModel(tree);

    auto *demodulators = new QStandardItem(QStringLiteral("Demodulator"));
    const int demodulator_count = std::min(int(copy.lock_in.demodulators.size()), record_demodulators);
    for (int n = 1; n <= demodulator_count; ++n) {
        QStringList items;
        for (const demodulator_item &item : demodulator_items)
            items << QString::fromLatin1(item.text);
        demodulators->appendRow(group_of(demodulator_group.arg(n), items));
    }
    model->appendRow(demodulators);

    QStringList noise = {x_noise_item.arg(1), y_noise_item.arg(1)};
    // Only a count of exactly one input leaves out the noise of demodulator 5.
    if (inputs != 1)
        noise << x_noise_item.arg(5) << y_noise_item.arg(5);
    model->appendRow(group_of(QStringLiteral("Noise"), noise));

    model->appendRow(group_of(QStringLiteral("OSC"), {oscillator_items[0], oscillator_items[1]}));

    QStringList aux;
    // A count of 6 is cut to 4, and zero or less leaves the group without children.
    const int aux_count = std::min(int(qint16(copy.aux.channels)), record_aux_inputs);
    for (int n = 1; n <= aux_count; ++n)
        aux << aux_item.arg(n);
    model->appendRow(group_of(QStringLiteral("AUXIN"), aux));
    return model;
}

QVector<int> numeric_monitor_model::codes_of_selection(const QMap<QString, QStringList> &selection)
{
    QVector<int> codes;
    // QMap iterates in key order, so codes come out as AUXIN, DEMOD, Noise, OSC whatever order the
    // items were chosen in. A key that fits no group adds nothing.
    for (auto entry = selection.cbegin(); entry != selection.cend(); ++entry) {
        const QString &key = entry.key();
        if (key.contains(QLatin1String("DEMOD")))
            codes_of_demodulator(key, entry.value(), codes);
        else if (key.contains(QLatin1String("Noise")))
            codes_of_noise(entry.value(), codes);
        else if (key.contains(QLatin1String("OSC")))
            codes_of_oscillators(entry.value(), codes);
        else if (key.contains(QLatin1String("AUXIN")))
            codes_of_aux_inputs(entry.value(), codes);
    }
    return codes;
}

QPair<QString, QString> numeric_monitor_model::tree_item_of_code(int quantity_code)
{
    const int code = quantity_code;
    // The inverse of codes_of_demodulator: code 20 gives 20 % 8 + 1 = 5 and 20 / 8 = 2, that is "Y
    // " of "DEMOD 5".
    if (code >= 0 && code < first_noise_code)
        return {demodulator_group.arg(code % 8 + 1), QString::fromLatin1(items_by_code_row[std::size_t(code / 8)])};
    // Just the four noise codes that the tree can offer. Code 44 is at least 40 and leaves 4, so
    // it is "Y NOISE 5"; the other noise codes fall through to the empty pair.
    if (code == 32 || code == 36 || code == 40 || code == 44) {
        const QString &item = code < 40 ? x_noise_item : y_noise_item;
        return {QStringLiteral("Noise"), item.arg(code % 8 == 0 ? 1 : 5)};
    }
    if (lock_in_numeric_monitor_tools::is_oscillator_code(code))
        return {QStringLiteral("OSC"), oscillator_items[code - lock_in_numeric_monitor_tools::oscillator_1_code]};
    if (code >= first_aux_code && code <= last_aux_code)
        return {QStringLiteral("AUXIN"), aux_item.arg(code - 49)};
    return {};
}

void numeric_monitor_model::set_oscillator_range(numeric_unit_t *unit) const
{
    if (!unit || !lock_in_numeric_monitor_tools::is_oscillator_code(unit->quantity_code))
        return;
    const auto oscillator = copy.lock_in.oscillators.constFind(instrument_channel_key(0));
    const bool present = oscillator != copy.lock_in.oscillators.cend();
    // Without an entry for channel key 0 the range becomes 0 to 0, and the end iterator is not
    // read.
    unit->range_minimum_hz = present ? oscillator->manual_freq.min : 0.0;
    unit->range_maximum_hz = present ? oscillator->manual_freq.max : 0.0;
}

void numeric_monitor_model::offer_records(const rxy_measure_info_t *records, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        const rxy_measure_info_t &record = records[i];
        const uint64_t tick = record.timestamp;
        // The first record after a reset is taken whatever its tick; later ones must lie far
        // enough past the last taken one. With a 0.1 s interval, records at 0, 0.04, 0.12, 0.20
        // and 0.25 s leave the one at 0.25 waiting: 0.12 replaces 0, and 0.20 is skipped as only
        // 0.08 later.
        if (offered.started
            && lock_in_math::clock_delta_seconds(offered.last_taken_tick, tick, copy.dds_clock) < pick_interval_s)
            continue;
        waiting = record;
        offered = {true, tick};
    }
}

bool numeric_monitor_model::take_pick(rxy_measure_info_t &out)
{
    if (!waiting)
        return false;
    // The exchange empties the pick, so a second call before another record is taken returns
    // false.
    out = *std::exchange(waiting, std::nullopt);
    // display_step calls drop_pick straight afterwards, which resets offered to shown; without
    // this line the next interval would be measured from an older tick.
    shown = offered;
    return true;
}

void numeric_monitor_model::drop_pick()
{
    offered = shown;
    waiting.reset();
}

bool numeric_monitor_model::pick_newest_record(const QVector<rxy_measure_info_t> &buffer, rxy_measure_info_t &out)
{
    // A record already waiting takes part too, so when nothing in `buffer` is late enough, `out`
    // receives that earlier one.
    offer_records(buffer.constData(), buffer.size());
    return take_pick(out);
}

void numeric_monitor_model::start_chain()
{
    // Each pass removes all tiles of the last one's kind and continues from the new last, until
    // only the head, which has no previous, remains. This happens before the old head is freed by
    // the assignment below.
    while (last && last->previous)
        last = lock_in_numeric_monitor_tools::remove_numeric_units_of_kind(last->quantity_code, last);
    head = std::make_unique<numeric_unit_t>();
    head->x = -255;
    head->y = 10;
    // last points into the object head owns, so it has to be renewed whenever head is replaced.
    last = head.get();
}
