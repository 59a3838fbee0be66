#pragma once

#include "model/component_description.h"

// One control of a panel's description record.
struct component_entry {
    bool flag = false; // the control's channel is present or enabled
    component_description description;
    // Start value: an option index (exact in a double) or a real quantity.
    double value = 0;
};
