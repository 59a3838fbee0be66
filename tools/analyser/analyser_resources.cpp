#include "tools/analyser/analyser_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_analyser_resources()
{
    Q_INIT_RESOURCE(analyser_icons);
    Q_INIT_RESOURCE(analyser_styles);
}

void init_analyser_resources()
{
    static const bool registered = (register_analyser_resources(), true);
    Q_UNUSED(registered);
}
