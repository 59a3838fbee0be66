#include "tools/aux/aux_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_aux_resources()
{
    Q_INIT_RESOURCE(aux_styles);
}

void init_aux_resources()
{
    static const bool registered = (register_aux_resources(), true);
    Q_UNUSED(registered);
}
