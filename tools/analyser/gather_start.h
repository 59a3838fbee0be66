#pragma once

#include "tools/analyser/report_order.h"

// Where a capture or block gathers its records from, in the stream's order.
// A setting taken from the store's newest report gathers only what came
// after that report: what came before may be of the setting before. A kind
// write the console made was taken before the records to come, and the
// first of them tells the report after it, from which the gathering starts.
class gather_start
{
public:
    void from_newest_report() { from_report(report_order::after_newest()); }
    // Gathers from `after`, the place after a report read of the store.
    void from_report(const report_order::place &after) { from = after; }
    // Nothing that stood before `place` is gathered.
    void not_before(const report_order::place &place)
    {
        if (!report_order::at_or_after(from, place))
            from = place;
    }
    void kind_written() { write_unplaced = true; }
    void forget_kind_write() { write_unplaced = false; }

    // The first index of [first, end) to gather, placing a kind write still
    // unplaced before the record at `first`.
    int first_to_gather(const report_order::taken &places, int first, int end);
    // The report after a kind write has not reached the store yet.
    bool waits_for_kind_report() const;

private:
    report_order::place from;
    bool write_unplaced = false;
};
