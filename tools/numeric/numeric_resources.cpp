#include "tools/numeric/numeric_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_numeric_resources()
{
    Q_INIT_RESOURCE(numeric_styles);
}

void init_numeric_resources()
{
    static const bool registered = (register_numeric_resources(), true);
    Q_UNUSED(registered);
}
