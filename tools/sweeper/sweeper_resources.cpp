#include "tools/sweeper/sweeper_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_sweeper_resources()
{
    Q_INIT_RESOURCE(sweeper_styles);
}

void init_sweeper_resources()
{
    static const bool registered = (register_sweeper_resources(), true);
    Q_UNUSED(registered);
}
