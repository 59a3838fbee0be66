/*
 * Checks the store through its typed getters and setters: the pointer's type must suit the field,
 * while code, index and channel select the slot. All handles reach the same data, so what one test
 * writes is still there for the next. Each access reports success as a bool, and out variables
 * start at marker values, which shows whether a refused read wrote anything. The last test runs a
 * writing thread against a polling reader.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "model/device_state_store.h"

// The store is process-wide: tests that write use fields no other test
// expects at its initial value, or put the initial value back.
namespace {

// Differs from the values the tests expect to read, so a getter that returns true without writing
// is caught. The double below serves the same purpose.
constexpr int32_t untouched_int = -12345;
constexpr double untouched_double = -98.5;

// Holds only while no earlier test in the process has left another value in these fields.
TEST(device_state_store, initial_values)
{
    device_state_store store;
    EXPECT_EQ(store.get_device_string(cfg_device_model), "No Instrument");
    // Slot 0 is the model name checked above; the other strings start empty.
    for (int i = 1; i < device_state_store::device_string_count; ++i)
        EXPECT_TRUE(store.get_device_string(i).isEmpty()) << i;

    const struct {
        int code;
        int32_t expected;
    } fft[] = {{cfg_fft_source, 0}, {cfg_fft_rate_divider, 1000}, {cfg_fft_length, 8192}, {cfg_fft_window, 1}};
    for (const auto &c : fft) {
        // Set again for each row, so a value left from the row before cannot pass for a fresh
        // read.
        int32_t value = untouched_int;
        EXPECT_TRUE(store.get_fft_parameter(&value, c.code));
        EXPECT_EQ(value, c.expected) << c.code;
    }

    int32_t value = untouched_int;
    EXPECT_TRUE(store.get_oscilloscope_parameter(&value, cfg_scope_rate_divider, 0));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(store.get_oscilloscope_parameter(&value, cfg_scope_length, 0));
    EXPECT_EQ(value, 8192);
    // The variable still holds 8192 from the read above, so a 0 shows that this call wrote it.
    EXPECT_TRUE(store.get_oscilloscope_parameter(&value, cfg_scope_source, 1));
    EXPECT_EQ(value, 0);

    double level = untouched_double;
    EXPECT_TRUE(store.get_oscilloscope_parameter(&level, cfg_scope_trigger_level, 0));
    EXPECT_EQ(level, 0.0);
    double scale = untouched_double;
    EXPECT_TRUE(store.get_lock_in_parameter(&scale, cfg_lock_in_input_scale, 0, 1));
    EXPECT_EQ(scale, 0.0);
}

// 257 is 0x101, so the low byte is 1. The set still returns true: a value too large for the field
// is cut, not refused.
TEST(device_state_store, u8_fields_keep_the_low_eight_bits)
{
    device_state_store store;
    // The rows cover different groups of fields, up to demodulator 7 and the second signal input.
    const struct {
        int code;
        int index;
        int channel;
    } lock_in_u8[] = {{cfg_lock_in_input_zground, 0, 0}, {cfg_lock_in_demod_sync, 7, 0},
                      {cfg_lock_in_sine_switch, 0, 1}, {cfg_lock_in_aux_out_source, 3, 0}};
    for (const auto &c : lock_in_u8) {
        const int32_t in = 257;
        int32_t out = untouched_int;
        ASSERT_TRUE(store.set_lock_in_parameter(&in, c.code, c.index, c.channel));
        ASSERT_TRUE(store.get_lock_in_parameter(&out, c.code, c.index, c.channel));
        EXPECT_EQ(out, 1) << c.code;
    }
    // All bits of -1 are set, so its low byte is 255.
    const int32_t minus_one = -1;
    int32_t out = untouched_int;
    store.set_pid_parameter(&minus_one, cfg_pid_enable, 3);
    store.get_pid_parameter(&out, cfg_pid_enable, 3);
    EXPECT_EQ(out, 255); // zero-extended
    // i32 and u32 fields keep every bit
    store.set_lock_in_parameter(&minus_one, cfg_lock_in_demod_harmonic, 2, 0);
    store.get_lock_in_parameter(&out, cfg_lock_in_demod_harmonic, 2, 0);
    EXPECT_EQ(out, -1);
    store.set_modem_parameter(&minus_one, cfg_modem_am_source, 1);
    store.get_modem_parameter(&out, cfg_modem_am_source, 1);
    EXPECT_EQ(out, -1);
}

// The pointer type picks the overload, and the two directions differ here: an order goes in
// through an int32_t and comes out through a double. The opposite pairings are refused.
TEST(device_state_store, frequency_combination_orders_are_set_as_integers_and_read_as_doubles)
{
    device_state_store store;
    const int32_t order = 3;
    ASSERT_TRUE(store.set_lock_in_parameter(&order, cfg_lock_in_freq_comb_f1_order, 4, 0));
    double value = untouched_double;
    ASSERT_TRUE(store.get_lock_in_parameter(&value, cfg_lock_in_freq_comb_f1_order, 4, 0));
    EXPECT_EQ(value, 3.0);

    int32_t as_int = untouched_int;
    EXPECT_FALSE(store.get_lock_in_parameter(&as_int, cfg_lock_in_freq_comb_f1_order, 4, 0));
    EXPECT_EQ(as_int, untouched_int);
    const double as_double = 2.5;
    // Refused instead of rounded, so a caller holding a double must convert it first.
    EXPECT_FALSE(store.set_lock_in_parameter(&as_double, cfg_lock_in_freq_comb_f2_order, 4, 0));
}

// Every refused access leaves the store and the out value as they were.
TEST(device_state_store, out_of_range_accesses_are_ignored)
{
    device_state_store store;
    // Chosen so that finding it in a valid slot later would mean a refused write had landed there.
    const int32_t marker = 77;
    const double marker_double = 77.5;
    // Each function receives both markers and uses the one its call needs; the unused parameter
    // has no name. Many rows sit one past a limit, such as demodulator 8 where 7 is the last.
    // Others use a valid code with a record it does not have, or with the wrong value type.
    const struct {
        const char *what;
        bool (*set)(device_state_store &, const int32_t *, const double *);
    } refused[] = {
        {"lock-in code 64", [](device_state_store &s, const int32_t *v, const double *) { return s.set_lock_in_parameter(v, 64, 0, 0); }},
        {"lock-in code -1", [](device_state_store &s, const int32_t *v, const double *) { return s.set_lock_in_parameter(v, -1, 0, 0); }},
        {"demodulator index 8", [](device_state_store &s, const int32_t *v, const double *) { return s.set_lock_in_parameter(v, cfg_lock_in_demod_signal_source, 8, 0); }},
        {"oscillator index 2", [](device_state_store &s, const int32_t *, const double *d) { return s.set_lock_in_parameter(d, cfg_lock_in_ref_int_freq, 2, 0); }},
        {"CH output index -1", [](device_state_store &s, const int32_t *v, const double *) { return s.set_lock_in_parameter(v, cfg_lock_in_ch_out_source, -1, 0); }},
        {"oscillator code on record 1", [](device_state_store &s, const int32_t *v, const double *) { return s.set_lock_in_parameter(v, cfg_lock_in_ref_mode, 0, 1); }},
        {"input code on record 2", [](device_state_store &s, const int32_t *v, const double *) { return s.set_lock_in_parameter(v, cfg_lock_in_input_source, 0, 2); }},
        {"double into u8 field", [](device_state_store &s, const int32_t *, const double *d) { return s.set_lock_in_parameter(d, cfg_lock_in_input_source, 0, 0); }},
        {"integer into f64 field", [](device_state_store &s, const int32_t *v, const double *) { return s.set_lock_in_parameter(v, cfg_lock_in_demod_phase, 0, 0); }},
        {"oscilloscope code 7", [](device_state_store &s, const int32_t *v, const double *) { return s.set_oscilloscope_parameter(v, 7, 0); }},
        {"oscilloscope source slot 2", [](device_state_store &s, const int32_t *v, const double *) { return s.set_oscilloscope_parameter(v, cfg_scope_source, 2); }},
        {"FFT code 6", [](device_state_store &s, const int32_t *v, const double *) { return s.set_fft_parameter(v, 6); }},
        {"PID code 16", [](device_state_store &s, const int32_t *v, const double *) { return s.set_pid_parameter(v, 16, 0); }},
        {"PID index 4", [](device_state_store &s, const int32_t *, const double *d) { return s.set_pid_parameter(d, cfg_pid_p, 4); }},
        {"sweeper code 9", [](device_state_store &s, const int32_t *v, const double *) { return s.set_sweeper_parameter(v, 9, 0); }},
        {"swept parameter 4", [](device_state_store &s, const int32_t *, const double *d) { return s.set_sweeper_parameter(d, cfg_sweep_start, 4); }},
        {"modulation code 12", [](device_state_store &s, const int32_t *v, const double *) { return s.set_modem_parameter(v, 12, 0); }},
        {"modulation channel 2", [](device_state_store &s, const int32_t *v, const double *) { return s.set_modem_parameter(v, cfg_modem_mode, 2); }},
    };
    // The text names the row, since each failure reports the same source line.
    for (const auto &c : refused)
        EXPECT_FALSE(c.set(store, &marker, &marker_double)) << c.what;

    // Getters of the same kind leave the out value untouched.
    int32_t out = untouched_int;
    double out_double = untouched_double;
    EXPECT_FALSE(store.get_lock_in_parameter(&out, 64, 0, 0));
    EXPECT_FALSE(store.get_lock_in_parameter(&out, cfg_lock_in_demod_signal_source, 8, 0));
    EXPECT_FALSE(store.get_lock_in_parameter(&out, cfg_lock_in_ref_mode, 0, 1));
    EXPECT_FALSE(store.get_oscilloscope_parameter(&out, 7, 0));
    EXPECT_FALSE(store.get_fft_parameter(&out, 6));
    EXPECT_FALSE(store.get_pid_parameter(&out_double, cfg_pid_p, 4));
    EXPECT_FALSE(store.get_sweeper_parameter(&out, 9, 0));
    EXPECT_FALSE(store.get_modem_parameter(&out, 12, 0));
    EXPECT_FALSE(store.get_modem_parameter(&out_double, cfg_modem_pm_dev, 2));
    // One check at the end covers all the reads above, because none of them may write.
    EXPECT_EQ(out, untouched_int);
    EXPECT_EQ(out_double, untouched_double);

    // Nothing landed in the neighbouring valid slots.
    store.get_lock_in_parameter(&out, cfg_lock_in_demod_signal_source, 7, 0);
    // Not compared with a fixed value, because other tests may have written to this slot. It must
    // just not be the marker.
    EXPECT_NE(out, marker);
    store.get_lock_in_parameter(&out, cfg_lock_in_ref_mode, 0, 0);
    EXPECT_NE(out, marker);

    // The effect of this write is judged by reading the slot back: both 7 and -1 must give an
    // empty text.
    store.set_device_string("ghost", 7);
    EXPECT_TRUE(store.get_device_string(7).isEmpty());
    EXPECT_TRUE(store.get_device_string(-1).isEmpty());
}

// An index matters just for codes that have one. Source is written with index 99 and read with 0,
// yet the channel must still be valid and the same in both calls.
TEST(device_state_store, index_of_a_code_without_index_is_ignored)
{
    device_state_store store;
    const int32_t source = 2;
    ASSERT_TRUE(store.set_lock_in_parameter(&source, cfg_lock_in_input_source, 99, 1));
    int32_t out = untouched_int;
    ASSERT_TRUE(store.get_lock_in_parameter(&out, cfg_lock_in_input_source, 0, 1));
    EXPECT_EQ(out, 2);

    const double step = 0.25;
    ASSERT_TRUE(store.set_sweeper_parameter(&step, cfg_sweep_step, 3));
    const int32_t type = 1;
    // The step type has no index, so 42 is accepted, although index 4 is refused for the sweep
    // start.
    ASSERT_TRUE(store.set_sweeper_parameter(&type, cfg_sweep_step_type, 42));
    double step_out = untouched_double;
    store.get_sweeper_parameter(&step_out, cfg_sweep_step, 3);
    // Writing the type with index 42 must not have disturbed the step stored at index 3.
    EXPECT_EQ(step_out, 0.25);
    store.get_sweeper_parameter(&out, cfg_sweep_step_type, 0);
    EXPECT_EQ(out, 1);
}

TEST(device_state_store, signal_input_records_are_separate_per_input)
{
    device_state_store store;
    const double scale[2] = {0.5, 2.0};
    // Both inputs are written before either is read. If they shared a record, input 0 would read
    // back 2.0.
    for (int input = 0; input < 2; ++input)
        ASSERT_TRUE(store.set_lock_in_parameter(&scale[input], cfg_lock_in_input_bar_high, 0, input));
    for (int input = 0; input < 2; ++input) {
        double out = untouched_double;
        store.get_lock_in_parameter(&out, cfg_lock_in_input_bar_high, 0, input);
        EXPECT_EQ(out, scale[input]);
    }
}

TEST(device_state_store, write_through_one_handle_reads_through_another)
{
    device_state_store writer;
    device_state_store reader;
    const double frequency = 1234567.8;
    ASSERT_TRUE(writer.set_lock_in_parameter(&frequency, cfg_lock_in_demod_manual_freq, 5, 0));
    double out = untouched_double;
    ASSERT_TRUE(reader.get_lock_in_parameter(&out, cfg_lock_in_demod_manual_freq, 5, 0));
    // Exact equality is right here: the double is stored and returned without arithmetic.
    EXPECT_EQ(out, frequency);

    writer.set_device_string("SN-0042", cfg_device_serial_number);
    EXPECT_EQ(device_state_store_instance().get_device_string(cfg_device_serial_number), "SN-0042");
    // Puts the initial empty text back, so that initial_values still holds if it runs later.
    writer.set_device_string(QString(), cfg_device_serial_number);

    rxy_measure_info_t record{};
    // 0.125 is a power of two, so it survives storage in single precision unchanged.
    record.r[3] = 0.125;
    // Needs 40 bits, so a timestamp cut to 32 bits would show.
    record.timestamp = 0xABCDEF0123ull;
    ASSERT_TRUE(writer.set_lock_in_parameter(&record, cfg_lock_in_measure_record, 0, 0));
    rxy_measure_info_t back{};
    ASSERT_TRUE(reader.get_lock_in_parameter(&back, cfg_lock_in_measure_record, 0, 0));
    EXPECT_EQ(double(back.r[3]), 0.125);
    EXPECT_EQ(uint64_t(back.timestamp), 0xABCDEF0123ull);
    // The measure record exists on channel 0 only, and the next check shows that another code
    // cannot be read as a record.
    EXPECT_FALSE(reader.get_lock_in_parameter(&back, cfg_lock_in_measure_record, 0, 1));
    EXPECT_FALSE(reader.get_lock_in_parameter(&back, cfg_lock_in_demod_phase, 0, 0));
}

// A writer applying blocks while a reader polls, as the configuration and
// GUI threads do; the sanitizers watch the shared data.
TEST(device_state_store, concurrent_writer_and_reader_see_whole_values)
{
    device_state_store store;
    const double zero = 0.0;
    // Starts the count from zero. When the test is repeated in one process, the 2000 left from the
    // last run followed by a 1 would look like a step backwards.
    for (int demod = 0; demod < 8; ++demod)
        store.set_lock_in_parameter(&zero, cfg_lock_in_demod_tc, demod, 0);

    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The thread has a handle of its own, so the two sides meet in the shared data and not in
        // the handle object.
        device_state_store own;
        for (int round = 1; round <= 2000; ++round) {
            const double value = round;
            const int32_t source = round;
            for (int demod = 0; demod < 8; ++demod)
                own.set_lock_in_parameter(&value, cfg_lock_in_demod_tc, demod, 0);
            // The remainders keep the indexes valid: 0 to 3 for the PIDs, 0 or 1 for the
            // modulation channels.
            own.set_pid_parameter(&value, cfg_pid_output_value, round % 4);
            own.set_modem_parameter(&source, cfg_modem_fm_source, round % 2);
            own.set_device_string(QString::number(round), cfg_device_firmware_version);
        }
        // Set after the last write. If the reader stops early on a bad value, the writer still
        // completes its 2000 rounds.
        done = true;
    });
    double previous = 0.0;
    bool ordered = true;
    bool whole_text = true;
    // Results go into flags instead of assertions, because leaving the test before the join would
    // destroy a running thread and end the program. If the writer finishes first, the loop may not
    // run at all.
    while (!done && ordered && whole_text) {
        double value = untouched_double;
        store.get_lock_in_parameter(&value, cfg_lock_in_demod_tc, 0, 0);
        // A double mixed from two writes could show as a fraction or a step backwards. A read that
        // wrote nothing leaves -98.5 and fails too.
        ordered = value >= previous && value == std::floor(value); // one writer counting up
        previous = value;
        const QString version = store.get_device_string(cfg_device_firmware_version);
        // toInt clears the flag unless the whole text is a number. The empty text is let through
        // on the next line, since the reader may look before the first version is written.
        version.toInt(&whole_text);
        whole_text = whole_text || version.isEmpty();
        int32_t source = 0;
        // The value is not checked; the read is there to touch the field while the writer changes
        // it.
        store.get_modem_parameter(&source, cfg_modem_fm_source, 0);
    }
    writer.join();
    EXPECT_TRUE(ordered) << previous;
    EXPECT_TRUE(whole_text);
    // Restores the initial empty text for initial_values.
    store.set_device_string(QString(), cfg_device_firmware_version);
    double last = 0.0;
    // Demodulator 7 is the last one written in each round, so after the join it must hold the
    // final 2000.
    store.get_lock_in_parameter(&last, cfg_lock_in_demod_tc, 7, 0);
    EXPECT_EQ(last, 2000.0);
}

} // namespace
