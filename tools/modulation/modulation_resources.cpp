#include "tools/modulation/modulation_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_modulation_resources()
{
    Q_INIT_RESOURCE(modulation_images);
    Q_INIT_RESOURCE(modulation_styles);
}

void init_modulation_resources()
{
    static const bool registered = (register_modulation_resources(), true);
    Q_UNUSED(registered);
}
