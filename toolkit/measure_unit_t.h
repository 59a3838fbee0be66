#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <memory>

// One 200 x 25 measurement tile of the oscilloscope's side panel and its link
// in the owner's chain. Ownership as for numeric_unit_t: the owner keeps the
// head (no widgets, index -1; only its y is used), each record owns its
// successor, and the widgets belong to the area's widget tree.
struct measure_unit_t {
    int x = 0; // in area coordinates
    int y = 0;
    QPointer<QWidget> tile;
    QPointer<QToolButton> badge;
    QPointer<QPushButton> kind_button;
    QPointer<QLabel> value_label; // written by the side panel
    QPointer<QPushButton> close_button;
    int index = -1; // -1 for the head, then 0, 1, 2 ... in chain order
    int kind = 0;   // measurement kind 0..8 ("Frequency" .. "MIN")
    measure_unit_t *previous = nullptr;
    std::unique_ptr<measure_unit_t> next;

    measure_unit_t() = default;
    measure_unit_t(const measure_unit_t &) = delete;
    measure_unit_t &operator=(const measure_unit_t &) = delete;
    ~measure_unit_t()
    {
        while (next)
            next = std::move(next->next);
    }
};
