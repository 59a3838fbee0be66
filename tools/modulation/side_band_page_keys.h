#pragma once

#include "toolkit/component_entry.h"

#include <QMap>
#include <QString>

#include <array>

// The carrier and side-band keys of a modulation channel's settings page
// ("mod_carrier_source" .. "mod_lower_order"), which the channel list and the
// side-band page both hold. Each value is checked (a source an index 0..9, an
// order or a frequency within its entry's range) before it is kept.
class side_band_page_keys
{
public:
    // Keeps the checked keys of `channel` (0 or 1) in `entries`, laid out as
    // panel_type's entry enum says; a key that fails its check is left out.
    template <typename panel_type, std::size_t count>
    static void load(const QMap<QString, QString> &page, unsigned channel, std::array<component_entry, count> &entries)
    {
        first_entries at;
        at.carrier_source = panel_type::carrier_source_entry;
        at.carrier_order = panel_type::carrier_order_entry;
        at.carrier_frequency = panel_type::carrier_frequency_entry;
        at.upper_source = panel_type::upper_source_entry;
        at.upper_order = panel_type::upper_order_entry;
        at.upper_frequency = panel_type::upper_frequency_entry;
        at.lower_order = panel_type::lower_order_entry;
        load(page, channel, at, entries.data());
    }

private:
    // Where a panel keeps each value of channel 0; channel 1's follows it.
    struct first_entries {
        int carrier_source = 0;
        int carrier_order = 0;
        int carrier_frequency = 0;
        int upper_source = 0;
        int upper_order = 0;
        int upper_frequency = 0;
        int lower_order = 0;
    };

    static void load(const QMap<QString, QString> &page, unsigned channel, const first_entries &at,
                     component_entry *entries);
};
