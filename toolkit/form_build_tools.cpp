#include "toolkit/form_build_tools.h"

#include <QGridLayout>

QGridLayout *form_build_tools::bare_grid(QWidget *widget)
{
    auto *grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return grid;
}
