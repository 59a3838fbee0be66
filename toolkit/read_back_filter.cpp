/*
 * Counts consecutive differing reports in a hash and drops a count once it is settled.
 */
#include "toolkit/read_back_filter.h"

bool read_back_filter::offer(unsigned kind, unsigned channel, double shown, double reported)
{
    // Kind 2 and channel 3 give 0x0000000200000003, so no two pairs share a count.
    const quint64 key = (quint64(kind) << 32) | channel;
    if (reported == shown) {
        differing_reports.remove(key);
        return false;
    }
    int &count = differing_reports[key];
    if (++count < reports_to_apply)
        return false;
    differing_reports.remove(key);
    return true;
}

void read_back_filter::reset()
{
    differing_reports.clear();
}
