#include "tools/pid/pid_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_pid_resources()
{
    Q_INIT_RESOURCE(pid_icons);
    Q_INIT_RESOURCE(pid_styles);
}

void init_pid_resources()
{
    static const bool registered = (register_pid_resources(), true);
    Q_UNUSED(registered);
}
