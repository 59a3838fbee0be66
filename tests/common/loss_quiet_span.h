#pragma once

// The data-loss watch's quiet span for one test (0: a place's episode ends
// after its clean reads alone, as tests that count reads expect); the
// default again afterwards.

#include "model/data_loss_watch.h"

class loss_quiet_span {
public:
    explicit loss_quiet_span(int ms) { data_loss_watch::instance().set_quiet_ms(ms); }
    ~loss_quiet_span() { data_loss_watch::instance().set_quiet_ms(data_loss_watch::default_quiet_ms); }
    loss_quiet_span(const loss_quiet_span &) = delete;
    loss_quiet_span &operator=(const loss_quiet_span &) = delete;
};
