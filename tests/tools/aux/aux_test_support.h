#pragma once

// Fixtures of the AUX tool's tests: the instrument's source and sensitivity
// lists as the DA2011 describes them, panel description records made from
// them, and the parameter-store values the window reads.

#include "tools/aux/output_channel_panel.h"

#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/sys_config_types.h"
#include "tests/common/edited_instrument.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace aux_test {

inline QStringList output_sources(bool with_aux_inputs = true)
{
    QStringList names{QStringLiteral("DC OUT")};
    for (const char *family : {"X", "Y", "R", "Theta"}) {
        for (int d = 1; d <= 8; ++d)
            names.append(QStringLiteral("%1-Demod%2").arg(QLatin1String(family)).arg(d));
    }
    if (with_aux_inputs) {
        for (int k = 1; k <= 4; ++k)
            names.append(QStringLiteral("AUXIN%1").arg(k));
    }
    return names;
}

// 5 V down to 1 nV in 1-2-5 steps: 30 names; micro written as `micro`.
inline QStringList voltage_sensitivities(const QString &micro = QStringLiteral("u"))
{
    QStringList names{QStringLiteral("5 V"), QStringLiteral("2 V"), QStringLiteral("1 V")};
    for (const QString &unit : {QStringLiteral("mV"), micro + QStringLiteral("V"), QStringLiteral("nV")}) {
        for (const char *step : {"500", "200", "100", "50", "20", "10", "5", "2", "1"})
            names.append(QStringLiteral("%1 %2").arg(QLatin1String(step), unit));
    }
    return names;
}

// 10 mA down to 1 nA: 22 names.
inline QStringList current_sensitivities()
{
    QStringList names{QStringLiteral("10 mA"), QStringLiteral("5 mA"), QStringLiteral("2 mA"), QStringLiteral("1 mA")};
    for (const QString &unit : {QStringLiteral("uA"), QStringLiteral("nA")}) {
        for (const char *step : {"500", "200", "100", "50", "20", "10", "5", "2", "1"})
            names.append(QStringLiteral("%1 %2").arg(QLatin1String(step), unit));
    }
    return names;
}

struct ranges {
    double expand_min = 1, expand_max = 100;
    double offset_min = -100, offset_max = 100; // percent
};

// A panel record of `rows` rows of which the first `present` exist.
inline output_channel_panel::description_record output_record(int rows, int present,
                                                              const QStringList &sources = output_sources(),
                                                              const QStringList &sensitivities =
                                                                  voltage_sensitivities(),
                                                              const ranges &r = ranges())
{
    using panel = output_channel_panel;
    panel::description_record record(panel::group_count * rows);
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (int channel = 0; channel < present; ++channel) {
        const auto at = [&](int group) -> component_entry & {
            return record[panel::entry_index(group, channel, rows)];
        };
        for (int group = 0; group < panel::group_count; ++group)
            at(group).flag = true;
        at(panel::source_group).description.values = {sources};
        at(panel::sensitivity_group).description.values = {sensitivities};
        at(panel::dc_output_group).description.min = -infinity;
        at(panel::dc_output_group).description.max = infinity;
        // Typed in the units the builder gives: volts, and the offset in percent.
        at(panel::dc_output_group).description.unit = QStringLiteral("V");
        at(panel::offset_group).description.unit = QStringLiteral("%");
        at(panel::expand_group).description.min = r.expand_min;
        at(panel::expand_group).description.max = r.expand_max;
        at(panel::offset_group).description.min = r.offset_min;
        at(panel::offset_group).description.max = r.offset_max;
    }
    return record;
}

// The store as before any configuration block: every value the AUX window
// reads is 0, the newest record all zero.
inline void clear_store()
{
    device_state_store store;
    const int32_t zero = 0;
    const double zero_real = 0;
    for (int k = 0; k < 4; ++k) {
        for (int code : {cfg_lock_in_aux_out_source, cfg_lock_in_aux_out_sensitivity, cfg_lock_in_ch_out_source,
                         cfg_lock_in_ch_out_sensitivity})
            store.set_lock_in_parameter(&zero, code, k, 0);
        for (int code : {cfg_lock_in_aux_out_voltage, cfg_lock_in_aux_out_expand, cfg_lock_in_aux_out_offset,
                         cfg_lock_in_ch_out_voltage, cfg_lock_in_ch_out_expand, cfg_lock_in_ch_out_offset})
            store.set_lock_in_parameter(&zero_real, code, k, 0);
    }
    for (int input = 0; input < 2; ++input)
        store.set_lock_in_parameter(&zero, cfg_lock_in_input_source, 0, input);
    rxy_measure_info_t record;
    std::memset(&record, 0, sizeof record);
    store.set_lock_in_parameter(&record, cfg_lock_in_measure_record, 0, 0);
}

struct output_settings {
    int32_t source = 0;
    int32_t sensitivity = 0;
    double voltage = 0;
    double expand = 0;
    double offset = 0;
};

// As a configuration block reports them: AUX outputs at codes 57-61, CH
// outputs at 50-54.
inline void store_output(bool aux, int channel, const output_settings &s)
{
    device_state_store store;
    const int first = aux ? cfg_lock_in_aux_out_source : cfg_lock_in_ch_out_source;
    store.set_lock_in_parameter(&s.source, first, channel, 0);
    store.set_lock_in_parameter(&s.sensitivity, first + 1, channel, 0);
    store.set_lock_in_parameter(&s.voltage, first + 2, channel, 0);
    store.set_lock_in_parameter(&s.expand, first + 3, channel, 0);
    store.set_lock_in_parameter(&s.offset, first + 4, channel, 0);
}

inline void store_record(const rxy_measure_info_t &record)
{
    device_state_store store;
    store.set_lock_in_parameter(&record, cfg_lock_in_measure_record, 0, 0);
}

// A capability fixture, changed by `change`, in the process-wide description
// for the life of the object, as a connection would put it there; every
// fixture the AUX tests name must parse.
class scoped_description : public edited_instrument
{
public:
    explicit scoped_description(const char *fixture, const record_edit_function &change = {})
        : edited_instrument(fixture, change)
    {
        EXPECT_TRUE(parsed_ok) << fixture;
    }
};

} // namespace aux_test
