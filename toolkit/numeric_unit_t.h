#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <memory>

// One 250 x 100 numeric read-out tile and its link in the owner's chain.
//
// The owner makes the chain's head (no widgets, index -1) and keeps it; each
// record after the head is owned by its predecessor, so the head frees the
// whole chain. The widgets belong to the tile area's widget tree and are only
// watched here, so a record outliving its area never touches a dead widget.
struct numeric_unit_t {
    // The quantity code of a chain's head; it selects no quantity.
    static constexpr int head_quantity_code = 55;

    QPointer<QWidget> tile;
    QPointer<QLabel> caption_label;
    QPointer<QLabel> prefix_label;
    QPointer<QLabel> value_label;
    QPointer<QLabel> minimum_label;
    QPointer<QLabel> maximum_label;
    // Plain coloured rectangles: no value is ever set, so they draw neither chunk nor text.
    QPointer<QProgressBar> first_bar;
    QPointer<QProgressBar> second_bar;
    QPointer<QPushButton> close_button;
    int x = 0; // in tile-area coordinates
    int y = 0;
    int index = -1; // -1 for the head, then 0, 1, 2 ... in chain order
    int quantity_code = head_quantity_code; // until create_numeric_unit gives the record its quantity
    double range_minimum_hz = 0; // oscillator frequency range, codes 48 and 49 only
    double range_maximum_hz = 0;
    numeric_unit_t *previous = nullptr;
    std::unique_ptr<numeric_unit_t> next;

    numeric_unit_t() = default;
    numeric_unit_t(const numeric_unit_t &) = delete;
    numeric_unit_t &operator=(const numeric_unit_t &) = delete;
    // Frees the successors one by one instead of recursing through the chain.
    ~numeric_unit_t()
    {
        while (next)
            next = std::move(next->next);
    }
};
