/*
 * Keeps the sweep runs in one vector and serves their texts to a Qt list view. Changes to a run
 * come by row, and a row of -1 from a failed search changes nothing, so callers may pass a search
 * result straight on.
 */
#include "tools/sweeper/sweep_history.h"

sweep_history::sweep_history(QObject *parent) : QAbstractListModel(parent)
{
}

int sweep_history::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : size();
}

QVariant sweep_history::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !has(index.row()) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return records[index.row()].history_text();
}

int sweep_history::row_of(int id) const
{
    for (int i = 0; i < size(); ++i) {
        if (records[i].id() == id)
            return i;
    }
    return -1;
}

int sweep_history::row_of(const QCPGraph *graph) const
{
    // A null graph matches no run, not even one whose own graph is null.
    for (int i = 0; graph && i < size(); ++i) {
        if (records[i].graph() == graph)
            return i;
    }
    return -1;
}

void sweep_history::append(const sweep_run &run)
{
    // With two runs held, size() is 2 here, the new run's row; Qt must be told before the vector
    // grows.
    beginInsertRows(QModelIndex(), size(), size());
    records.append(run);
    endInsertRows();
}

void sweep_history::remove(int row)
{
    if (!has(row))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    records.removeAt(row);
    endRemoveRows();
}

bool sweep_history::place(int row, quint64 number, const sweep_measure_info_t &point)
{
    return has(row) && records[row].place(number, point);
}

void sweep_history::add_query(int row, quint64 number, double value)
{
    if (!has(row))
        return;
    // 0 marks a run without queries. The counter never goes back, so removing run 3 does not free
    // its number.
    if (records[row].number() == 0)
        records[row].set_number(++runs_named);
    records[row].add_query(number, value);
}

void sweep_history::set_missing(int row, int missing, int asked, int unplaced, int in_flight, bool running)
{
    if (!has(row))
        return;
    records[row].set_missing(missing, asked, unplaced, in_flight, running);
    // add_query and place emit nothing, so a number given there is announced to the view here.
    emit dataChanged(index(row), index(row), {Qt::DisplayRole});
}
