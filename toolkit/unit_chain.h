#pragma once

// Link operations shared by the chains of numeric and measure units: each
// record has a `previous` pointer, an owning `next` and an `index`, and the
// chain starts at a head with index -1 that the owner keeps.

#include <QObject>
#include <QWidget>

#include <memory>

namespace unit_chain {

template <class unit>
unit *head_of(unit *record)
{
    while (record->previous)
        record = record->previous;
    return record;
}

template <class unit>
unit *end_of(unit *record)
{
    while (record->next)
        record = record->next.get();
    return record;
}

// The first unit after the head, or the head itself when the chain holds no unit.
template <class unit>
unit *start_of(unit *record)
{
    while (record->previous && record->previous->index != -1)
        record = record->previous;
    return record;
}

template <class unit>
void renumber(unit *head)
{
    int index = -1;
    for (unit *record = head; record; record = record->next.get())
        record->index = index++;
}

// Links the unit behind the chain's end and returns it, the new last record.
template <class unit>
unit *append(std::unique_ptr<unit> added, unit *last)
{
    unit *end = end_of(last);
    added->index = end->index + 1;
    added->previous = end;
    end->next = std::move(added);
    return end->next.get();
}

// The first record after the head whose close button is the sender.
template <class unit>
unit *find_by_close_button(unit *head, const QObject *sender)
{
    if (!sender)
        return nullptr;
    for (unit *record = head->next.get(); record; record = record->next.get()) {
        if (record->close_button.data() == sender)
            return record;
    }
    return nullptr;
}

// Takes a record (never the head) out of its chain and hands it over; its
// predecessor keeps the rest of the chain.
template <class unit>
std::unique_ptr<unit> unlink(unit *record)
{
    unit *before = record->previous;
    std::unique_ptr<unit> taken = std::move(before->next);
    before->next = std::move(taken->next);
    if (before->next)
        before->next->previous = before;
    taken->previous = nullptr;
    return taken;
}

// A tile goes out of sight at once; it is deleted once control returns to
// the event loop, as its close button may be sending the running click.
inline void discard_tile(QWidget *tile)
{
    if (!tile)
        return;
    tile->hide();
    tile->deleteLater();
}

} // namespace unit_chain
