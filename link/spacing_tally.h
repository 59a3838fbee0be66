#pragma once

// Spacings of the demodulator record stream kept until the instrument says
// at which period they ran, and the records they then hold.
//
// Spacings that agree share one entry; past entries_kept the two nearest
// merge, keeping the shortest and the longest spacing they held, so nothing
// is forgotten and every count stays between its bounds. The records at
// the period the spacings were added under are kept exact through merges.

#include <QtGlobal>

#include <vector>

class spacing_tally {
public:
    static constexpr int entries_kept = 256;
    // Two spacings of one period differ by the clock's rounding, well
    // within this share of it.
    static constexpr double agreement = 0.01;

    // The records a stretch of the stream held: exact where the two agree.
    struct records {
        qint64 fewest = 0;
        qint64 most = 0;
        records &operator+=(const records &other)
        {
            fewest += other.fewest;
            most += other.most;
            return *this;
        }
        bool operator==(const records &other) const { return fewest == other.fewest && most == other.most; }
    };

    static bool agree(double a, double b);
    // Records a gap of `spacing_s` holds at `period_s`; none under one and a
    // half periods.
    static qint64 records_in_gap(double spacing_s, double period_s);

    // One spacing, its records counted at `period_s`, the period judged by
    // when it came.
    void add(double spacing_s, double period_s);
    bool empty() const { return entries.empty(); }
    void clear();

    // The records the spacings hold at `period_s`.
    records at(double period_s) const;
    // The most records the spacings hold where the rate changed among them
    // from `old_s` to `new_s`, where no spacing shows: a spacing of either
    // period is that rate and holds none, nor does the change's own (whole
    // periods of neither, within the two together); each other one holds
    // the most of the two.
    qint64 most_across_change(double old_s, double new_s) const;

private:
    struct entry {
        double shortest_s = 0;
        double longest_s = 0;
        qint64 spacings = 0;
        qint64 records = 0; // at the period they were added under
    };
    void merge_nearest();
    static bool the_change(const entry &e, double old_s, double new_s);

    std::vector<entry> entries; // by length
    // The period every entry's records were counted at; 0 for none yet,
    // -1 where they were counted at several.
    double counted_at_s = 0;
};
