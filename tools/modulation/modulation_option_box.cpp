/*
 * Translates between the rows of a combo box and instrument option indexes through one map, which
 * set_options() replaces together with the items. The box is not owned and must be set before
 * anything but index_of_row() is used.
 */
#include "tools/modulation/modulation_option_box.h"

#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>

modulation_option_box::modulation_option_box(QComboBox *box) :
    box(box)
{}

void modulation_option_box::set_options(const QStringList &list)
{
    options = option_index_map(list);
    lock_in_component_tools::set_combobox_items_quiet(options.rows(), box);
}

void modulation_option_box::show_index(int index)
{
    lock_in_component_tools::set_combobox_index_quiet(options.row_of_index(index), box);
}

int modulation_option_box::index_of_row(int row) const
{
    return options.index_of_row(row);
}

int modulation_option_box::current_index() const
{
    return options.index_of_row(box->currentIndex());
}

int modulation_option_box::item_count() const
{
    return box->count();
}
