#include "tools/plotter/plotter_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_plotter_resources()
{
    Q_INIT_RESOURCE(plotter_styles);
}

void init_plotter_resources()
{
    static const bool registered = (register_plotter_resources(), true);
    Q_UNUSED(registered);
}
