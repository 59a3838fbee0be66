/*
 * Wraps an event list in a record stamped with the sender type, and copies the list back out.
 */
#include "lockin/app_signal_converter.h"

app_config_signal_info_t app_signal_converter::make_event_record(const app_event_list &events) const
{
    app_config_signal_info_t record;
    record.type = sender;
    record.events = events;
    return record;
}

app_event_list app_signal_converter::extract_events(const app_config_signal_info_t &record)
{
    return record.events;
}
