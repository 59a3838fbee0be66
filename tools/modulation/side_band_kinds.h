#pragma once

// The parameter kinds of a modulation channel's side-band set-up, in the
// order the window model numbers them for the channel list and the
// side-band page alike.
struct side_band_kinds {
    enum kind : unsigned {
        enable_kind,
        mode_kind,
        carrier_source_kind,
        carrier_order_kind,
        carrier_frequency_kind,
        upper_source_kind,
        upper_order_kind,
        lower_order_kind,
        upper_frequency_kind,
    };
};
