/*
 * Puts a device_state_store into a known all-zero state and builds a modem_manager window for
 * tests. The store's setters pass it the address of an int32_t or a double and fail the test when
 * a write is refused. build edits the capability description first, then creates the window,
 * attaches a signal spy and rebuilds, and last counts a configuration block and ticks. Commands
 * collect in the spy until take_commands drains them.
 */
#include "tests/tools/modulation/modem_window_fixture.h"

#include "model/sys_config_types.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <cstring>

namespace {

// Decides whether clear writes a code as a double or as an int32_t; a code missing here is written
// as an integer.
bool is_real_modem_code(int code)
{
    return code == cfg_modem_mod_frequency || code == cfg_modem_am_depth || code == cfg_modem_fm_dev ||
           code == cfg_modem_pm_dev;
}

bool is_real_demodulator_code(int code)
{
    return code == cfg_lock_in_demod_tc || code == cfg_lock_in_demod_phase ||
           code == cfg_lock_in_demod_manual_freq || code == cfg_lock_in_demod_freq_in_use;
}

} // namespace

void modem_store::clear()
{
    for (int channel = 0; channel < device_state_store::modem_channel_count; ++channel) {
        for (int code = 0; code < device_state_store::modem_code_count; ++code) {
            if (is_real_modem_code(code))
                modem_real(code, channel, 0);
            else
                modem_int(code, channel, 0);
        }
    }
    // Here the demodulator is the index and the record stays 0. The loop takes every code between
    // the two names, so one inserted between them is cleared too, as an integer unless
    // is_real_demodulator_code lists it.
    for (int demodulator = 0; demodulator < 8; ++demodulator) {
        for (int code = cfg_lock_in_demod_signal_source; code <= cfg_lock_in_demod_freq_in_use; ++code) {
            if (is_real_demodulator_code(code))
                lock_in_real(code, demodulator, 0, 0);
            else
                lock_in_int(code, demodulator, 0, 0);
        }
    }
    for (int slot = 0; slot < 4; ++slot) {
        for (int code = cfg_lock_in_freq_comb_f1_order; code <= cfg_lock_in_freq_comb_f2_source; ++code)
            lock_in_int(code, slot, 0, 0);
    }
    // The output number goes in the record argument with index 0, the reverse of the loops above.
    for (int output = 0; output < 2; ++output) {
        lock_in_int(cfg_lock_in_sine_source, 0, output, 0);
        lock_in_int(cfg_lock_in_sine_impedance, 0, output, 0);
        for (int code : {cfg_lock_in_sine_voltage, cfg_lock_in_sine_offset, cfg_lock_in_sine_phase})
            lock_in_real(code, 0, output, 0);
    }
    rxy_measure_info_t zero;
    std::memset(&zero, 0, sizeof zero);
    record(zero);
}

void modem_store::modem_int(int code, int channel, int value)
{
    const int32_t v = value;
    EXPECT_TRUE(store.set_modem_parameter(&v, code, channel)) << code;
}

void modem_store::modem_real(int code, int channel, double value)
{
    EXPECT_TRUE(store.set_modem_parameter(&value, code, channel)) << code;
}

void modem_store::lock_in_int(int code, int index, int record, int value)
{
    const int32_t v = value;
    EXPECT_TRUE(store.set_lock_in_parameter(&v, code, index, record)) << code;
}

void modem_store::lock_in_real(int code, int index, int record, double value)
{
    EXPECT_TRUE(store.set_lock_in_parameter(&value, code, index, record)) << code;
}

void modem_store::record(const rxy_measure_info_t &newest)
{
    EXPECT_TRUE(store.set_lock_in_parameter(&newest, cfg_lock_in_measure_record, 0, 0));
}

int modem_store::modem_int(int code, int channel) const
{
    // The getter's result is not checked; -1 comes back if it leaves value alone, which cannot be
    // mistaken for the 0 of a cleared store.
    int32_t value = -1;
    store.get_modem_parameter(&value, code, channel);
    return value;
}

int modem_store::lock_in_int(int code, int index, int record) const
{
    int32_t value = -1;
    store.get_lock_in_parameter(&value, code, index, record);
    return value;
}

edited_instrument::edit_function modulation_instrument(const char *model, int sections)
{
    // Captures the pointer, not the text, so model must outlive the returned function; a string
    // literal does.
    return [model, sections](QJsonObject &json) {
        json.insert(QStringLiteral("MODEL"), QLatin1String(model));
        if (sections < 2)
            json.remove(QStringLiteral("Modulate Ch2"));
    };
}

void modem_window_test::describe(const char *model, int sections)
{
    // One edit at a time: each restores the description it found.
    instrument.reset();
    // make_unique constructs the new edit before the assignment destroys the old one, so without
    // the reset the old edit's restore would run last and undo the new description.
    instrument = std::make_unique<edited_instrument>("zi2012_capability.json", modulation_instrument(model, sections));
    ASSERT_TRUE(instrument->parsed_ok);
}

void modem_window_test::build(const char *model, int sections, bool reported)
{
    describe(model, sections);
    window = std::make_unique<modem_manager>(nullptr);
    // Attached before the rebuild, so commands sent while rebuilding are recorded too.
    sent = std::make_unique<QSignalSpy>(window.get(), &modem_manager::to_app_config_command_signal);
    window->interface_rebuild_slot(instrument->text);
    if (!reported)
        return;
    store.report_block();
    tick();
}

void modem_window_test::tick(int times)
{
    for (int i = 0; i < times; ++i)
        window->refresh_tick();
}

QStringList modem_window_test::take_commands()
{
    QStringList texts;
    for (const QList<QVariant> &signal : *sent)
        texts << signal.at(0).toString();
    sent->clear();
    return texts;
}
