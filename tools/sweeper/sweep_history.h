#pragma once

#include "tools/sweeper/sweep_run.h"

#include <QAbstractListModel>
#include <QVector>

class QCPGraph;

// The sweeper's runs, oldest first, as its History list shows them: row i
// is run i's one record, which the row's text, the run's curve and its run
// file all read.
class sweep_history : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit sweep_history(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QVector<sweep_run> &runs() const { return records; }
    int size() const { return int(records.size()); }
    bool has(int row) const { return row >= 0 && row < records.size(); }
    const sweep_run &at(int row) const { return records[row]; }
    // The row of the run with the engine's number `id`, or of the run drawn
    // in `graph`; -1 for none.
    int row_of(int id) const;
    int row_of(const QCPGraph *graph) const;

    void append(const sweep_run &run);
    void remove(int row);
    // The answer to query `number` of the run in `row`; false when the run
    // sent no such query.
    bool place(int row, quint64 number, const sweep_measure_info_t &point);
    // A query of the run in `row`; its first names the run.
    void add_query(int row, quint64 number, double value);
    // New counts of the run's missing points: its row shows them.
    void set_missing(int row, int missing, int asked, int unplaced, int in_flight, bool running);

private:
    QVector<sweep_run> records;
    int runs_named = 0;
};
