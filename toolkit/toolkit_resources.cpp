#include "toolkit/toolkit_resources.h"

#include <QtGlobal>

void init_toolkit_resources()
{
    Q_INIT_RESOURCE(toolkit_icons);
}
