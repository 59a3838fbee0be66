#pragma once

#include "link/app_config_signal_info_t.h"
#include "link/app_save_signal_info_t.h"
#include "link/save_sample_t.h"

// Translates between a tool window's own signals and the application-wide
// messages, for one tool: event lists become event records stamped with the
// tool's sender type, and a recording request becomes the recorder's request
// with the samples packed by their record type (demodulator records 445
// bytes each, raw samples 16, sweep points 440, plotter series lists
// serialised). Holds nothing but the sender type.
class app_signal_converter
{
public:
    explicit app_signal_converter(qint32 sender_type) : sender(sender_type) {}

    qint32 sender_type() const { return sender; }

    // An event record of this tool holding a copy of the events.
    app_config_signal_info_t make_event_record(const app_event_list &events) const;
    // The events of a received record; its sender type is not looked at.
    static app_event_list extract_events(const app_config_signal_info_t &record);
    // File, text and the low 8 bits of action, reserved and module are
    // carried over, and the samples packed; enable flag and tick stay behind.
    template <typename element_type>
    static app_save_signal_info_t make_save_request(const save_sample_t<element_type> &save)
    {
        return to_app_save_signal_info(save);
    }

private:
    qint32 sender;
};
