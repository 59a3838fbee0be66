#include "tools/analyser/gather_start.h"

int gather_start::first_to_gather(const report_order::taken &places, int first, int end)
{
    // A start taken from a newer report holds: the store may have the
    // report of the new setting before the window takes the records of
    // the write's place, and what stood before that report is of the old.
    if (write_unplaced && first < end) {
        const report_order::place after_write = report_order::after_next_report(places.at(first));
        if (report_order::at_or_after(after_write, from))
            from = after_write;
        write_unplaced = false;
    }
    return int(places.first_at_or_after(from, first, end));
}

// A start taken from the newest report is passed at once.
bool gather_start::waits_for_kind_report() const
{
    return write_unplaced || !report_order::at_or_after(report_order::after_newest(), from);
}
