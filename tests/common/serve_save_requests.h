#pragma once

// Serves save requests as the recorder thread would: a recorder of their own
// takes each request, then writes and closes the files they name.

#include "link/app_save_signal_info_t.h"
#include "link/data_save_load_file_app.h"

inline const app_save_signal_info_t &as_save_signal_info(const app_save_signal_info_t &request)
{
    return request;
}

template <typename sample_type>
app_save_signal_info_t as_save_signal_info(const save_sample_t<sample_type> &request)
{
    return to_app_save_signal_info(request);
}

template <typename requests_type>
void serve_save_requests(const requests_type &requests)
{
    data_save_load_file_app recorder;
    for (const auto &request : requests)
        recorder.save_load_file_app_receive_data_packet_slot(as_save_signal_info(request));
    recorder.process_save_queue();
}
