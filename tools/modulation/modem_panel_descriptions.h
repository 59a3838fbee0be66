#pragma once

#include "tools/modulation/demod_list.h"
#include "tools/modulation/generation_list.h"
#include "tools/modulation/mod_demod_process.h"
#include "tools/modulation/mod_demod_result.h"
#include "tools/modulation/mod_generation_process.h"
#include "tools/modulation/mod_list.h"
#include "tools/modulation/mod_pm_demod_process.h"

#include "model/instrument_description.h"

// The description records of the seven modulation panels, derived from the
// instrument description: the option lists and ranges of its modulation
// sections (one entry per section where the panel keeps both channels) and
// of the channel-0 oscillator, demodulator, frequency-combination and
// sine-output sections. An entry is filled from one working description
// that carries over from entry to entry whatever the entry does not replace.
class modem_panel_descriptions
{
public:
    static mod_list::panel_description channel_list(const instrument_description &d);
    static mod_demod_process::panel_description side_band_page(const instrument_description &d);
    static demod_list::panel_description demodulator_rows(const instrument_description &d);
    static mod_pm_demod_process::panel_description pm_rows(const instrument_description &d);
    static mod_demod_result::panel_description results(const instrument_description &d);
    static generation_list::panel_description generation_rows(const instrument_description &d);
    static mod_generation_process::panel_description generation_page(const instrument_description &d);

    // The generation panels put the channel number into their commands.
    static bool indexed(const instrument_description &d);
    // CH-2 analyses the instrument's second signal input.
    static bool dual_channel(const instrument_description &d);
    // Demodulators the panels may address: the section count, at most 8.
    static int demodulator_count(const instrument_description &d);
};
