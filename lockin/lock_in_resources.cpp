#include "lockin/lock_in_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_lock_in_resources()
{
    Q_INIT_RESOURCE(lockin_icons);
    Q_INIT_RESOURCE(lockin_styles);
}

void init_lock_in_resources()
{
    static const bool registered = (register_lock_in_resources(), true);
    Q_UNUSED(registered);
}
