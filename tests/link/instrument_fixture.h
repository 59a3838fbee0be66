#pragma once

// Puts a chosen model, clocks and store values into the process-wide
// description and parameter store for one test, and restores them after.

#include "model/device_state_store.h"
#include "model/instrument_description.h"

#include <QStringList>

#include <gtest/gtest.h>

class instrument_fixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        instrument_description_instance() = saved;
        for (int n = 0; n < 2; ++n) {
            set_lock_in(cfg_lock_in_ref_mode, n, 0, int32_t(0));
            set_lock_in(cfg_lock_in_ref_int_freq, n, 0, 0.0);
            set_lock_in(cfg_lock_in_input_scale, 0, n, 0.0);
            set_scope_source(n, 0);
        }
        set_lock_in(cfg_lock_in_trigger_rate_divider, 0, 0, int32_t(0));
    }

    // dds_hz: time-stamp clock; xy_hz: demodulator record clock.
    void use_instrument(const QString &model, double dds_hz = 1e6, double xy_hz = 1e6,
                        const QStringList &trigger_sources = {})
    {
        instrument_description &d = instrument_description_instance();
        d.model = model;
        d.dds_clock = dds_hz;
        d.dma_xy_clock.value = xy_hz;
        d.scope.trigger_source = trigger_sources;
    }

    template <typename T>
    void set_lock_in(int code, int index, int channel, T value)
    {
        store.set_lock_in_parameter(&value, code, index, channel);
    }
    void set_scope_source(int slot, int32_t source)
    {
        store.set_oscilloscope_parameter(&source, cfg_scope_source, slot);
    }

    device_state_store store;
    instrument_description saved = instrument_description_instance();
};
