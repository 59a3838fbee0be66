#pragma once

// Typed storage of one parameter group record: each code names a field of a
// fixed type, either single or an array addressed by an index. Codes,
// indexes and types that the layout does not allow are refused.

#include <QVector>
#include <cstdint>

enum class parameter_type : uint8_t {
    none,         // code held outside the table (the demodulator record)
    u8,           // passed as a 32-bit integer, low 8 bits kept
    i32,
    u32,          // passed as a 32-bit integer, bits kept
    f64,
    f64_from_i32, // set from a 32-bit integer, read back as a double
};

struct parameter_field {
    parameter_type type;
    int count; // 0: single field, index ignored; n: array of n, index 0..n-1
};

class parameter_table {
public:
    enum class set_result { refused, unchanged, changed };

    // `layout` is indexed by code and must outlive the table.
    parameter_table(const parameter_field *layout, int code_count);

    set_result set(int code, int index, int32_t value);
    set_result set(int code, int index, double value);
    bool get(int code, int index, int32_t *value) const;
    bool get(int code, int index, double *value) const;

    // Type of `code`, or none when the code is outside the layout.
    parameter_type type_of(int code) const;

private:
    // Position of the field in its typed array, or -1 when refused.
    int slot(int code, int index) const;

    const parameter_field *layout_;
    int code_count_;
    QVector<int> offsets_;
    QVector<uint8_t> u8_;
    QVector<int32_t> i32_;
    QVector<uint32_t> u32_;
    QVector<double> f64_;
};
