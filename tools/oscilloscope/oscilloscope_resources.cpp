/*
 * Registers two compiled-in resource sets with Qt once, through a function-local static whose
 * initialiser runs on the first call only.
 */
#include "tools/oscilloscope/oscilloscope_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_oscilloscope_resources()
{
    Q_INIT_RESOURCE(oscilloscope_icons);
    Q_INIT_RESOURCE(oscilloscope_styles);
}

void init_oscilloscope_resources()
{
    static const bool registered = (register_oscilloscope_resources(), true);
    Q_UNUSED(registered);
}
