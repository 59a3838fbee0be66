/*
 * Converts typed save requests into a single byte-based form: a shared template copies the common
 * fields, and the overload for the record type packs the samples into the data.
 */
#include "link/app_save_signal_info_t.h"

#include "model/lock_in_math.h"

namespace {

template <typename element_type>
app_save_signal_info_t request_fields(const save_sample_t<element_type> &save)
{
    app_save_signal_info_t info;
    info.file = save.file;
    // Each of the three codes is narrowed to one byte, so a value outside 0 to 255 would not
    // survive. The data stays empty for the overload to fill.
    info.action = static_cast<uint8_t>(save.action);
    info.reserved = static_cast<uint8_t>(save.reserved);
    info.module = static_cast<uint8_t>(save.module);
    info.text = save.text;
    return info;
}

} // namespace

app_save_signal_info_t to_app_save_signal_info(const save_sample_t<rxy_measure_info_t> &save)
{
    app_save_signal_info_t info = request_fields(save);
    // Without samples nothing is packed, and the request carries only its common fields.
    if (!save.samples.isEmpty())
        lock_in_math::pack_xy_records(save.samples, info.data);
    return info;
}

// A plotter request always carries its series count, so one without series
// holds the 4 bytes of a zero count.
app_save_signal_info_t to_app_save_signal_info(const save_sample_t<plotter_series_points> &save)
{
    app_save_signal_info_t info = request_fields(save);
    lock_in_math::serialize_series_lists(save.samples, info.data);
    return info;
}

app_save_signal_info_t to_app_save_signal_info(const save_sample_t<scope_measure_info_t> &save)
{
    app_save_signal_info_t info = request_fields(save);
    if (!save.samples.isEmpty())
        lock_in_math::pack_adc_samples(save.samples, info.data);
    return info;
}

app_save_signal_info_t to_app_save_signal_info(const save_sample_t<sweep_measure_info_t> &save)
{
    app_save_signal_info_t info = request_fields(save);
    // As with the other record types, an empty list leaves the data empty rather than writing a
    // zero count.
    if (!save.samples.isEmpty())
        lock_in_math::pack_sweep_records(save.samples, info.data);
    return info;
}
