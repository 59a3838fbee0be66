/*
 * Keeps two parallel lists, the shown names and their instrument indexes. From A, empty, B they
 * become A, B and 0, 2, so row 1 gives index 2 and index 1 gives no row, -1.
 */
#include "model/option_index_map.h"

option_index_map::option_index_map(const QStringList &options)
{
    for (int index = 0; index < options.size(); ++index) {
        if (is_placeholder(options[index]))
            continue;
        shown.append(options[index]);
        indexes.append(index);
    }
}

QStringList option_index_map::rows() const
{
    return shown;
}

int option_index_map::index_of_row(int row) const
{
    return row >= 0 && row < indexes.size() ? indexes[row] : -1;
}

int option_index_map::row_of_index(int index) const
{
    return indexes.indexOf(index);
}

bool option_index_map::is_placeholder(const QString &option)
{
    return option == QLatin1String("empty");
}
