#pragma once

// Description edits the sweeper tests share: the DA2011 fixture as a ZI2012,
// whose output commands carry a channel, with one or two sine outputs.

#include "model/instrument_description.h"

inline void as_zi2012(instrument_description &d)
{
    d.model = QStringLiteral("ZI2012");
}

inline void as_zi2012_with_two_outputs(instrument_description &d)
{
    as_zi2012(d);
    d.lock_in.sine_outputs.insert(instrument_channel_key(1), d.lock_in.sine_outputs.first());
}
