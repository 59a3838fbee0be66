/*
 * A function-local static runs the registration on the first call only; concurrent first calls
 * wait until it is done.
 */
#include "toolkit/toolkit_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_toolkit_resources()
{
    Q_INIT_RESOURCE(toolkit_icons);
    Q_INIT_RESOURCE(toolkit_notes);
    Q_INIT_RESOURCE(toolkit_qml);
}

void init_toolkit_resources()
{
    static const bool registered = (register_toolkit_resources(), true);
    Q_UNUSED(registered);
}
