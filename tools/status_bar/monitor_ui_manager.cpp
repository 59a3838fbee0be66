/*
 * Renews the copied description, which the getters read unchanged between calls.
 */
#include "tools/status_bar/monitor_ui_manager.h"

void monitor_ui_manager::refresh_description()
{
    copy = instrument_description_copy(instrument_description_instance());
}
