#pragma once

#include <QStringList>
#include <QVector>

// An option list of the instrument as a combobox shows it: the items named
// "empty" keep the place of an option the instrument does not offer, so they
// are left out of the rows while every row keeps the instrument's index.
// Commands, store values and settings pages always carry that index.
class option_index_map
{
public:
    option_index_map() = default;
    explicit option_index_map(const QStringList &options);

    // The rows to show, in the instrument's order.
    QStringList rows() const;
    // The instrument's index of a row; -1 for no row.
    int index_of_row(int row) const;
    // The row that shows an instrument index; -1 when the index is outside
    // the list or names a placeholder.
    int row_of_index(int index) const;

    static bool is_placeholder(const QString &option);

private:
    QStringList shown;
    QVector<int> indexes; // instrument index of each row
};
