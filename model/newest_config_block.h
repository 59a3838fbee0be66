#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

// The configuration blocks counted into the parameter store, with where the
// newest stood in the instrument's stream: one for the process, so that
// every window that waits for a report of after its command, or after its
// records, judges by the stream's order, not by times of its own.
class newest_config_block
{
public:
    // Where a block stood in the stream (config_packet_struct_info): its
    // connection, its number among that connection's blocks (from 1), and
    // the last command line of the connection that the instrument had
    // surely taken before it sent the block.
    struct stream_place {
        quint64 connection = 0;
        quint64 sequence = 0;
        quint64 lines_taken = 0;
    };
    // The signal inputs whose source setting (voltage or current) the
    // newest block's entry keeps.
    static constexpr int kept_inputs = 2;
    struct entry {
        quint64 block = 0; // the store's count of blocks
        // Where the newest block stood; nothing when the link did not
        // count it.
        std::optional<stream_place> place;
        // Each signal input's source setting as the newest block counted
        // reported it. The store takes a block's values before it counts
        // the block, so what it holds may be of one not yet counted; with
        // no block counted here, what the store holds.
        std::array<int32_t, kept_inputs> input_sources{};
    };

    // Counts a block into the store, with its place.
    static void count(std::optional<stream_place> place);
    static entry read();
    // Test seam of device_state_store::reset_for_tests(): no block placed.
    static void reset_for_tests();
};
