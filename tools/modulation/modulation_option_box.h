#pragma once

#include "model/option_index_map.h"

class QComboBox;

// A combo box that shows one of the instrument's option lists. Its rows
// leave out the "empty" placeholders, but everything the panels store, send
// or are told is the instrument's option index. Changes made here are quiet:
// the box emits nothing.
class modulation_option_box
{
public:
    explicit modulation_option_box(QComboBox *box = nullptr);

    void set_options(const QStringList &options);
    // Shows the option with this instrument index; an index the list does
    // not offer leaves the box without a current item.
    void show_index(int index);
    // The instrument index of a row (-1 for none), and of the current row.
    int index_of_row(int row) const;
    int current_index() const;
    int item_count() const;
    QComboBox *widget() const { return box; }

private:
    QComboBox *box;
    option_index_map options;
};
