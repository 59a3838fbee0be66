#pragma once

// The set of recently seen demodulator time stamps. A stream's stamps rise,
// so while every key comes above the ones before, the keys are kept in
// arrival order in one vector: inserting appends and a key outside their
// range is known to be new without a look. The first key that does not rise
// (a repeat, or the counter wrapping) moves them into an open-addressing hash
// set in one flat array, until the set is cleared. Neither costs an
// allocation per record.

#include <cstddef>
#include <cstdint>
#include <vector>

class time_stamp_set {
public:
    bool contains(uint64_t key) const;
    void insert(uint64_t key);
    void clear();
    size_t size() const { return (hashed ? count : rising.size()) + (holds_empty_key ? 1 : 0); }

private:
    // Marks a free slot; the key itself is kept in a flag of its own.
    static constexpr uint64_t empty_key = ~uint64_t(0);

    bool no_keys() const { return hashed ? count == 0 : rising.empty(); }
    size_t slot_of(uint64_t key) const;
    void insert_hashed(uint64_t key);
    void move_to_table();
    void grow();

    std::vector<uint64_t> rising; // the keys, ascending, while not hashed
    bool hashed = false;
    std::vector<uint64_t> table;
    size_t count = 0; // keys in the table
    uint64_t lowest = ~uint64_t(0);
    uint64_t highest = 0;
    int shift = 64;
    bool holds_empty_key = false;
};
