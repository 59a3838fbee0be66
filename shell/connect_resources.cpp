#include "shell/connect_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_connect_resources()
{
    Q_INIT_RESOURCE(connect_images);
}

void init_connect_resources()
{
    static const bool registered = (register_connect_resources(), true);
    Q_UNUSED(registered);
}
