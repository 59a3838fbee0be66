#pragma once

#include <QVector>

#include <initializer_list>

// One column of a chart series, its keys or its values: doubles, oldest
// first, whose oldest entries go from the front without moving the rest.
// A strip chart drops a few of an hour's points at every tick; the dropped
// entries stay allocated until they reach a quarter of the kept ones, which
// then move down at once: at most four moves per dropped entry, not a move
// of the whole column per tick.
class series_column
{
public:
    using const_iterator = const double *;

    series_column() = default;
    // Implicit: a column is set from, and compared with, a vector of doubles.
    series_column(const QVector<double> &entries);
    series_column(std::initializer_list<double> entries);

    int size() const { return stored.size() - front; }
    bool isEmpty() const { return size() == 0; }
    const double *constData() const { return stored.constData() + front; }
    const_iterator begin() const { return constData(); }
    const_iterator end() const { return constData() + size(); }
    double at(int i) const { return stored.at(front + i); }
    double operator[](int i) const { return at(i); }
    double first() const { return at(0); }
    double last() const { return at(size() - 1); }

    void append(double entry);
    void append(const QVector<double> &entries);
    void clear();
    // Drops the oldest `count` entries; a count past the size drops them all.
    void remove_front(int count);

    friend bool operator==(const series_column &a, const series_column &b);
    friend bool operator!=(const series_column &a, const series_column &b) { return !(a == b); }

private:
    QVector<double> stored;
    int front = 0; // dropped entries still at the start of `stored`
};
