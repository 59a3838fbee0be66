/*
 * Loads the side-band values of one channel from a saved page of texts into the component entries.
 * One table of keys drives two passes: the first builds a checking rule per key, the second stores
 * the values that came through the check.
 */
#include "tools/modulation/side_band_page_keys.h"

#include "tools/modulation/modulation_commands.h"

#include "model/page_value_rule.h"

namespace {

constexpr int highest_source = 9;

} // namespace

void side_band_page_keys::load(const QMap<QString, QString> &page, unsigned channel, const first_entries &at,
                               component_entry *entries)
{
    struct key_rule {
        const char *key;
        int first_entry;
        bool source;
        bool whole;
    };
    const key_rule keys[] = {
        {"mod_carrier_source", at.carrier_source, true, true},
        {"mod_carrier_order", at.carrier_order, false, true},
        {"mod_carrier_frequency", at.carrier_frequency, false, false},
        {"mod_upper_source", at.upper_source, true, true},
        {"mod_upper_order", at.upper_order, false, true},
        {"mod_upper_frequency", at.upper_frequency, false, false},
        {"mod_lower_order", at.lower_order, false, true},
    };
    const auto entry_of = [entries, channel](int first_entry) -> component_entry & {
        // Entries of one kind lie side by side, one per channel: with a first entry of 12, channel
        // 1 uses entries[13].
        return entries[std::size_t(first_entry) + channel];
    };
    QMap<QString, page_value_rule> rules;
    for (const key_rule &k : keys) {
        // The limits come from the entry that will receive the value, so its description must be
        // filled in before the page is loaded. Sources use the fixed range 0 to 9 instead.
        const component_description &range = entry_of(k.first_entry).description;
        rules.insert(QLatin1String(k.key), k.source ? page_value_rule::integer(0, highest_source)
                                                    : page_value_rule::real(range.min, range.max));
    }
    const QMap<QString, QString> checked =
        page_value_rule::checked_page(page, rules, QStringLiteral("modulate channel %1").arg(channel));
    for (const key_rule &k : keys) {
        const auto found = checked.constFind(QLatin1String(k.key));
        // A key absent from the checked page leaves its entry at the value it already had.
        if (found == checked.cend())
            continue;
        const double number = found->toDouble();
        // Sources and orders lose any fraction, so an order of "2.7" is stored as 2, while
        // frequencies keep theirs.
        entry_of(k.first_entry).value = k.whole ? modulation_commands::whole(number) : number;
    }
}
