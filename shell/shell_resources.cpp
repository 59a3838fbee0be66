#include "shell/shell_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_shell_resources()
{
    Q_INIT_RESOURCE(shell_icons);
    Q_INIT_RESOURCE(shell_styles);
}

void init_shell_resources()
{
    static const bool registered = (register_shell_resources(), true);
    Q_UNUSED(registered);
}
