#include "tools/status_bar/status_bar_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_status_bar_resources()
{
    Q_INIT_RESOURCE(status_bar_icons);
}

void init_status_bar_resources()
{
    static const bool registered = (register_status_bar_resources(), true);
    Q_UNUSED(registered);
}
