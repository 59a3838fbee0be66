#pragma once

// The capability description of a single-channel DA2011 as one JSON object
// on one line, in the instrument's older member names.
extern const char default_description_json[];
