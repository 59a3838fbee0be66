#pragma once

#include <QtGlobal>

#include <optional>

// The configuration blocks counted into the parameter store, with when the
// newest left the instrument as the link places it: one for the process, so
// every window that waits for a block written after its command judges by
// the link's placing, learnt from the connect on, not by one of its own.
class newest_config_block
{
public:
    struct entry {
        quint64 block = 0; // the store's count of blocks
        // When the newest block left, on the steady clock; nothing when the
        // link could not tell or did not count it.
        std::optional<qint64> departure_ns;
    };

    // Counts a block into the store, with its departure.
    static void count(std::optional<qint64> departure_ns);
    static entry read();
    // Test seam of device_state_store::reset_for_tests(): no block placed.
    static void reset_for_tests();
};
