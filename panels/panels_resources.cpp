#include "panels/panels_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_panels_resources()
{
    Q_INIT_RESOURCE(panels_icons);
    Q_INIT_RESOURCE(panels_styles);
}

void init_panels_resources()
{
    static const bool registered = (register_panels_resources(), true);
    Q_UNUSED(registered);
}
