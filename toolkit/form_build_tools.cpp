#include "toolkit/form_build_tools.h"

#include <QGridLayout>

QGridLayout *form_build_tools::bare_grid(QWidget *widget, const QString &name)
{
    auto *grid = new QGridLayout(widget);
    grid->setObjectName(name);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return grid;
}
