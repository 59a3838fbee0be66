#include "model/lock_in_math.h"

lock_in_math::lock_in_math(bool load)
{
    (void)load;
}

// --- raw measurement words and lock-in formulas ---

// --- record packing ---

// --- spectrum math and window tables ---
