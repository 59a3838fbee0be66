#pragma once

#include <QString>

// Numeric range of one control as the instrument reports it. An unbounded
// side is an infinity; a bound the instrument leaves out reads as 0.
struct value_range {
    double min = 0.0;
    double max = 0.0;
    QString unit; // as reported ("Hz", "degree", ...); may be empty
};
