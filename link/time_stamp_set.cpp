/*
 * Answers whether a key was seen, from a sorted vector while keys rise and from a linearly probed
 * table afterwards. insert makes the switch through move_to_table, and insert_hashed calls grow to
 * keep at least half the slots free. lowest and highest are kept in both forms, so keys outside
 * them are rejected without a search.
 */
#include "link/time_stamp_set.h"

#include <algorithm>

// Needs a table: shift is 64 until grow() sets it, and shifting by 64 is undefined.
size_t time_stamp_set::slot_of(uint64_t key) const
{
    // Fibonacci hashing spreads the consecutive stamps of a stream evenly.
    return size_t((key * 0x9E3779B97F4A7C15ull) >> shift);
}

bool time_stamp_set::contains(uint64_t key) const
{
    if (key == empty_key)
        return holds_empty_key;
    if (no_keys() || key < lowest || key > highest)
        return false;
    if (!hashed)
        return std::binary_search(rising.begin(), rising.end(), key);
    const size_t mask = table.size() - 1;
    // Keys are not removed singly, so a free slot proves absence, and one always exists to end the
    // loop.
    for (size_t i = slot_of(key);; i = (i + 1) & mask) {
        if (table[i] == key)
            return true;
        if (table[i] == empty_key)
            return false;
    }
}

void time_stamp_set::insert(uint64_t key)
{
    if (key == empty_key) {
        holds_empty_key = true;
        return;
    }
    if (!hashed) {
        // The empty test lets key 0 in first, as highest also starts at 0.
        if (rising.empty() || key > highest) {
            rising.push_back(key);
            lowest = std::min(lowest, key);
            highest = key;
            return;
        }
        if (std::binary_search(rising.begin(), rising.end(), key))
            return;
        move_to_table();
    }
    insert_hashed(key);
}

void time_stamp_set::move_to_table()
{
    hashed = true;
    for (uint64_t key : rising)
        insert_hashed(key);
    rising.clear();
}

void time_stamp_set::insert_hashed(uint64_t key)
{
    // At 1024 slots the 513th key doubles the table. The check precedes the search, so a repeat
    // can trigger it too.
    if ((count + 1) * 2 > table.size())
        grow();
    const size_t mask = table.size() - 1;
    for (size_t i = slot_of(key);; i = (i + 1) & mask) {
        if (table[i] == key)
            return;
        if (table[i] == empty_key) {
            table[i] = key;
            ++count;
            lowest = std::min(lowest, key);
            highest = std::max(highest, key);
            return;
        }
    }
}

void time_stamp_set::clear()
{
    // While not hashed the table is already all free, so the fill is skipped; its capacity is kept
    // for reuse.
    if (hashed)
        std::fill(table.begin(), table.end(), empty_key);
    hashed = false;
    rising.clear();
    count = 0;
    lowest = ~uint64_t(0);
    highest = 0;
    holds_empty_key = false;
}

void time_stamp_set::grow()
{
    std::vector<uint64_t> old;
    old.swap(table);
    const size_t capacity = old.empty() ? 1024 : old.size() * 2;
    table.assign(capacity, empty_key);
    shift = 64;
    // 1024 slots give a shift of 54, leaving the top 10 bits as index.
    for (size_t c = capacity; c > 1; c >>= 1)
        --shift;
    // insert_hashed counts the keys again; the doubled table has room, so it does not call back
    // here.
    count = 0;
    for (uint64_t key : old)
        if (key != empty_key)
            insert_hashed(key);
}
