#include "tools/analyser/gather_start.h"

int gather_start::first_to_gather(const report_order::taken &places, int first, int end)
{
    if (write_unplaced && first < end) {
        from = report_order::after_next_report(places.at(first));
        write_unplaced = false;
    }
    return int(places.first_at_or_after(from, first, end));
}

// A start taken from the newest report is passed at once.
bool gather_start::waits_for_kind_report() const
{
    return write_unplaced || !report_order::at_or_after(report_order::after_newest(), from);
}
