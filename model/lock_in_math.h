#pragma once

// Measurement math of the instrument: raw word decoding, lock-in formulas,
// record packing for the recorder, and the window tables and FFTs of the
// spectrum tools.

class lock_in_math {
public:
    // load: read the four window-coefficient tables from the resources.
    explicit lock_in_math(bool load = false);

    // --- raw measurement words and lock-in formulas ---

    // --- record packing ---

    // --- spectrum math and window tables ---
};
