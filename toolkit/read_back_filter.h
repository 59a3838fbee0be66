#pragma once

#include <QHash>

// How a panel follows the values the instrument reports back: a value that
// differs from the shown one is applied on its sixth consecutive differing
// report, and one equal report starts the count again, so a single stray
// report changes nothing. There is one count per kind and channel. Each panel
// holds its own filter and resets it when it switches channel or is rebuilt.
class read_back_filter
{
public:
    static constexpr int reports_to_apply = 6;

    // True when `reported` is to be shown now. Integers are passed as
    // doubles (exact); doubles compare exactly and a NaN on either side
    // counts as different.
    bool offer(unsigned kind, unsigned channel, double shown, double reported);
    void reset();

private:
    QHash<quint64, int> differing_reports;
};
