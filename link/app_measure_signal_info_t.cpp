#include "link/app_measure_signal_info_t.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

app_measure_batch_ptr make_measure_batch(int32_t type, const void *records, size_t count,
                                         size_t record_bytes)
{
    if (count == 0 || record_bytes == 0
        || count > std::numeric_limits<uint32_t>::max() / record_bytes)
        return {};
    const size_t bytes = count * record_bytes;
    void *block = std::malloc(app_measure_signal_info_t::header_bytes + bytes);
    if (!block)
        return {};
    auto *batch = new (block) app_measure_signal_info_t;
    batch->type = type;
    batch->magic = app_measure_signal_info_t::magic_value;
    batch->size = uint32_t(bytes);
    batch->count = uint32_t(count);
    std::memcpy(static_cast<char *>(block) + app_measure_signal_info_t::header_bytes, records, bytes);
    return app_measure_batch_ptr(batch, [](app_measure_signal_info_t *p) { std::free(p); });
}
