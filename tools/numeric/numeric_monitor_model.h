#pragma once

#include "model/instrument_description.h"
#include "model/measurement_records.h"
#include "toolkit/lock_in_numeric_monitor_tools.h"
#include "toolkit/numeric_unit_t.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>
#include <optional>

class QStandardItemModel;
class QWidget;

// The numeric monitor's model: its copy of the instrument description, the
// signal tree built from it, the translation between tree items and the
// tiles' quantity codes, the tile chain, and the pick of the record to show
// among those buffered in one tick.
class numeric_monitor_model
{
public:
    // Records shown lie at least this far apart in instrument time.
    static constexpr double pick_interval_s = 0.1;

    // Copies the process-wide description, takes its input count and clears
    // the pick state, so the first record after it is always taken.
    void refresh_description();
    qint16 input_count() const { return inputs; }

    // The signal tree for the current description, a new model whose parent
    // is the tree widget; none without a widget.
    QStandardItemModel *build_signal_tree(QWidget *tree) const;
    // Quantity codes of a tree selection map (parent text -> item texts), in
    // the order of its keys and, under each key, of its items.
    static QVector<int> codes_of_selection(const QMap<QString, QStringList> &selection);
    // Tree group and item of a code; two empty texts for a code without item.
    static QPair<QString, QString> tree_item_of_code(int quantity_code);
    // Oscillator tiles (codes 48, 49) take the frequency range of the
    // description's first oscillator, 0 to 0 without one.
    void set_oscillator_range(numeric_unit_t *unit) const;
    // The pick of the record a tick shows, made as the records arrive: each
    // record at least pick_interval_s after the record taken last (40-bit
    // clock counter, wrap included) is taken, oldest first, and the last one
    // taken waits for the tick. Records offered one run after the other pick
    // as one buffer of them all would.
    void offer_records(const rxy_measure_info_t *records, qsizetype count);
    // A tick that shows a record: true when one waits, `out` then holds it;
    // the picks since the last such tick count from then on.
    bool take_pick(rxy_measure_info_t &out);
    // A tick that shows nothing: what was offered since the last take is
    // forgotten, as if it never came.
    void drop_pick();
    // The record waiting for the tick, if one does.
    std::optional<rxy_measure_info_t> waiting_pick() const { return waiting; }
    // One tick over `buffer`: offered, then taken.
    bool pick_newest_record(const QVector<rxy_measure_info_t> &buffer, rxy_measure_info_t &out);

    // The tile chain: a fresh head (code 55) replaces the old chain, whose
    // tiles go first; last_unit() is the head while the chain holds no tile.
    void start_chain();
    numeric_unit_t *last_unit() const { return last; }
    void set_last_unit(numeric_unit_t *unit) { last = unit; }

private:
    qint16 inputs = 0;
    std::unique_ptr<numeric_unit_t> head;
    numeric_unit_t *last = nullptr;
    instrument_description copy;
    struct pick_progress {
        bool started = false;
        uint64_t last_taken_tick = 0;
    };
    // As the last tick that showed a record left the pick, and ahead of it
    // by the records offered since.
    pick_progress shown;
    pick_progress offered;
    std::optional<rxy_measure_info_t> waiting;
};
