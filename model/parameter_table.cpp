/*
 * Stores the fields of one layout in four flat arrays, one per storage type, and finds them by
 * code and index. The constructor gives every code its offset; slot() turns code and index into a
 * position or -1, and set() and get() pick the array from the layout's type. The layout is held by
 * pointer, so it must outlive the table.
 */
#include "model/parameter_table.h"

#include <cmath>

namespace {

bool is_double_type(parameter_type type)
{
    return type == parameter_type::f64 || type == parameter_type::f64_from_i32;
}

// Doubles count as changed when they differ or either is not a number.
bool same_double(double a, double b)
{
    return !std::isnan(a) && !std::isnan(b) && a == b;
}

template <typename T>
parameter_table::set_result store(T &field, T value)
{
    if (field == value)
        return parameter_table::set_result::unchanged;
    field = value;
    return parameter_table::set_result::changed;
}

} // namespace

parameter_table::parameter_table(const parameter_field *layout, int code_count)
    : layout_(layout), code_count_(code_count), offsets_(code_count, -1)
{
    int sizes[6] = {};
    for (int code = 0; code < code_count; ++code) {
        const parameter_field &field = layout[code];
        int &size = sizes[int(field.type)];
        // The running size of the type is the code's offset: in the sweeper layout the u8 codes 0
        // to 2 take slots 0 to 2, so code 7 starts at 3 and spans four.
        offsets_[code] = size;
        size += field.count == 0 ? 1 : field.count;
    }
    u8_.fill(0, sizes[int(parameter_type::u8)]);
    i32_.fill(0, sizes[int(parameter_type::i32)]);
    u32_.fill(0, sizes[int(parameter_type::u32)]);
    f64_.fill(0.0, sizes[int(parameter_type::f64)] + sizes[int(parameter_type::f64_from_i32)]);
    // Both double kinds share one array: shift the second kind past the first.
    for (int code = 0; code < code_count; ++code) {
        // With the lock_in layout the plain doubles take 75 slots, so code 37, at 8 among its own
        // kind, moves to 83.
        if (layout[code].type == parameter_type::f64_from_i32)
            offsets_[code] += sizes[int(parameter_type::f64)];
    }
}

parameter_type parameter_table::type_of(int code) const
{
    return code >= 0 && code < code_count_ ? layout_[code].type : parameter_type::none;
}

int parameter_table::slot(int code, int index) const
{
    if (code < 0 || code >= code_count_)
        return -1;
    const parameter_field &field = layout_[code];
    // A count of 0 marks a single value, for which the index is ignored.
    if (field.count == 0)
        return offsets_[code];
    if (index < 0 || index >= field.count)
        return -1;
    return offsets_[code] + index;
}

parameter_table::set_result parameter_table::set(int code, int index, int32_t value)
{
    const int at = slot(code, index);
    if (at < 0)
        return set_result::refused;
    // A none code still gets a slot, so it is refused here by its type, as is an f64 field, which
    // takes only the double overload.
    switch (layout_[code].type) {
    case parameter_type::u8: return store(u8_[at], uint8_t(value));
    case parameter_type::i32: return store(i32_[at], value);
    case parameter_type::u32: return store(u32_[at], uint32_t(value));
    case parameter_type::f64_from_i32: return store(f64_[at], double(value));
    default: return set_result::refused;
    }
}

parameter_table::set_result parameter_table::set(int code, int index, double value)
{
    const int at = slot(code, index);
    // An f64_from_i32 field is refused here: it is written through the int32_t overload and only
    // read as a double.
    if (at < 0 || layout_[code].type != parameter_type::f64)
        return set_result::refused;
    if (same_double(f64_[at], value))
        return set_result::unchanged;
    f64_[at] = value;
    return set_result::changed;
}

bool parameter_table::get(int code, int index, int32_t *value) const
{
    const int at = slot(code, index);
    if (at < 0 || value == nullptr)
        return false;
    switch (layout_[code].type) {
    case parameter_type::u8: *value = u8_[at]; return true;
    case parameter_type::i32: *value = i32_[at]; return true;
    case parameter_type::u32: *value = int32_t(u32_[at]); return true;
    default: return false;
    }
}

bool parameter_table::get(int code, int index, double *value) const
{
    const int at = slot(code, index);
    if (at < 0 || value == nullptr || !is_double_type(layout_[code].type))
        return false;
    *value = f64_[at];
    return true;
}
