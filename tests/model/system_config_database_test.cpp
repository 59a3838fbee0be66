/*
 * Drives the parameter store the way its callers do: a value goes in or out through a pointer,
 * together with a parameter code and channel indexes, and a signal spy records what a setter
 * announces. The tests fix the contract between the two: a changed scalar is announced, a repeated
 * one is accepted in silence, and a measurement record is stored without a signal. Except for the
 * check of the process-wide instance, each test builds its own database, so stored values do not
 * carry over between tests.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <limits>

#include "model/system_config_database.h"

namespace {

TEST(system_config_database, starts_with_the_parameter_store_initial_values)
{
    system_config_database database;
    EXPECT_EQ(database.get_device_string(cfg_device_model), "No Instrument");
    int32_t value = 0;
    database.get_fft_parameter(&value, cfg_fft_rate_divider);
    EXPECT_EQ(value, 1000);
    database.get_oscilloscope_parameter(&value, cfg_scope_length, 0);
    EXPECT_EQ(value, 8192);
}

TEST(system_config_database, setter_announces_a_change_once)
{
    system_config_database database;
    QSignalSpy spy(&database, &system_config_database::lock_in_config_changed_signal);
    const double phase = 45.0;
    ASSERT_TRUE(database.set_lock_in_parameter(&phase, cfg_lock_in_demod_phase, 3, 0));
    // The repeat still returns true: the result says that the code and indexes were accepted, not
    // that anything changed.
    ASSERT_TRUE(database.set_lock_in_parameter(&phase, cfg_lock_in_demod_phase, 3, 0));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<sys_lock_in_config_type>(), cfg_lock_in_demod_phase);
    EXPECT_EQ(spy.at(0).at(1).toDouble(), 45.0);

    const int32_t source = 0x102; // u8 field: 2 is stored and announced
    database.set_lock_in_parameter(&source, cfg_lock_in_input_source, 0, 1);
    // 0x102 is 258, whose low byte is 2. The repeat has to be compared after narrowing; 258
    // against the stored 2 would look like a change on every call and be announced again.
    database.set_lock_in_parameter(&source, cfg_lock_in_input_source, 0, 1);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(1).userType(), qMetaTypeId<quint8>());
    EXPECT_EQ(spy.at(1).at(1).toInt(), 2);

    QSignalSpy device_spy(&database, &system_config_database::device_config_changed_signal);
    database.set_device_string("DA2011", cfg_device_model);
    database.set_device_string("DA2011", cfg_device_model);
    database.set_device_string("x", 5);
    ASSERT_EQ(device_spy.count(), 1);
    EXPECT_EQ(device_spy.at(0).at(1).toString(), "DA2011");
}

TEST(system_config_database, not_a_number_is_always_announced)
{
    system_config_database database;
    QSignalSpy spy(&database, &system_config_database::pid_config_changed_signal);
    // NaN compares unequal to itself, so a comparison with the stored value cannot recognise the
    // repeat.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    database.set_pid_parameter(&nan, cfg_pid_set_point, 1);
    database.set_pid_parameter(&nan, cfg_pid_set_point, 1);
    EXPECT_EQ(spy.count(), 2);
}

TEST(system_config_database, modulation_codes_are_shifted_past_the_generation_switch)
{
    system_config_database database;
    QSignalSpy spy(&database, &system_config_database::modem_config_changed_signal);
    const double deviation = 30.0;
    ASSERT_TRUE(database.set_modem_parameter(&deviation, sys_modem_pm_dev, 1));
    // Refused calls emit nothing: code 11 here and channel 2 below leave the spy with just the two
    // accepted changes.
    EXPECT_FALSE(database.set_modem_parameter(&deviation, 11, 1));
    const int32_t mode = 2;
    ASSERT_TRUE(database.set_modem_parameter(&mode, sys_modem_mode, 0));
    EXPECT_FALSE(database.set_modem_parameter(&mode, sys_modem_mode, 2));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<sys_modem_config_type>(), sys_modem_pm_dev);
    EXPECT_EQ(spy.at(1).at(1).userType(), qMetaTypeId<quint32>());
}

TEST(system_config_database, measurement_record_is_stored_without_announcement)
{
    system_config_database database;
    QSignalSpy spy(&database, &system_config_database::lock_in_config_changed_signal);
    rxy_measure_info_t record{};
    record.x[1] = -0.5;
    ASSERT_TRUE(database.set_lock_in_parameter(&record, cfg_lock_in_measure_record, 0, 0));
    rxy_measure_info_t back{};
    ASSERT_TRUE(database.get_lock_in_parameter(&back, cfg_lock_in_measure_record, 0, 0));
    EXPECT_EQ(double(back.x[1]), -0.5);
    EXPECT_EQ(spy.count(), 0);
}

// A slot that reads the store while the change is announced must not block.
TEST(system_config_database, slot_may_read_the_group_it_is_told_about)
{
    system_config_database database;
    // Starting at -1 shows a slot that never ran. Sender and receiver share a thread, so the slot
    // runs inside the setter; a non-recursive lock still held there would deadlock in the getter.
    int32_t seen = -1;
    QObject::connect(&database, &system_config_database::sweeper_config_changed_signal, &database,
                     [&](sys_sweeper_config_type code, const QVariant &) {
                         database.get_sweeper_parameter(&seen, code, 0);
                     });
    const int32_t state = 1;
    ASSERT_TRUE(database.set_sweeper_parameter(&state, cfg_sweep_run_state, 0));
    EXPECT_EQ(seen, 1);
}

TEST(system_config_database, process_wide_instance_is_created_once)
{
    EXPECT_EQ(&system_config_database::instance(), &system_config_database::instance());
    EXPECT_EQ(system_config_database::instance().parent(), nullptr);
}

} // namespace
