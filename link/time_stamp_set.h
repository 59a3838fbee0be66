#pragma once

// The set of recently seen demodulator time stamps: an open-addressing hash
// set in one flat array, so the filter costs no allocation per record. It
// also keeps the smallest and largest key, so that a stream's rising stamps
// are known to be new without a probe of the table.

#include <cstddef>
#include <cstdint>
#include <vector>

class time_stamp_set {
public:
    bool contains(uint64_t key) const;
    void insert(uint64_t key);
    void clear();
    size_t size() const { return count + (holds_empty_key ? 1 : 0); }

private:
    // Marks a free slot; the key itself is kept in a flag of its own.
    static constexpr uint64_t empty_key = ~uint64_t(0);

    size_t slot_of(uint64_t key) const;
    void grow();

    std::vector<uint64_t> table;
    size_t count = 0;
    uint64_t lowest = ~uint64_t(0); // of the keys in the table
    uint64_t highest = 0;
    int shift = 64;
    bool holds_empty_key = false;
};
