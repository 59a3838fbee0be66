#pragma once

// Codes of the parameter groups of the process-wide parameter store. The
// values are the code numbers that the accessors take.

enum sys_device_config_type {
    cfg_device_model = 0,
    cfg_device_firmware_version = 1,
    cfg_device_serial_number = 2,
    cfg_device_interface = 3,
    cfg_device_spare = 4,
};

// Codes 5..14 exist per signal input and 40..49 per sine output (channel
// record 0 or 1); every other code lives in channel record 0 only. The index
// column of each code: oscillator 0-1, reference input 0-1, demodulator 0-7,
// CH output 0-3, AUX output 0-3, or none.
enum sys_lock_in_config_type {
    cfg_lock_in_trigger_source = 0,
    cfg_lock_in_trigger_mode = 1,
    cfg_lock_in_trigger_rate_divider = 2, // "HTSI" value; record rate = dma_xy_clock / divider
    cfg_lock_in_trigger_count = 3,
    cfg_lock_in_record_switch = 4,
    cfg_lock_in_input_source = 5,
    cfg_lock_in_input_zground = 6,
    cfg_lock_in_input_impedance = 7,
    cfg_lock_in_input_coupling = 8,
    cfg_lock_in_input_range = 9,
    cfg_lock_in_input_scale = 10, // raw samples are multiplied by its reciprocal
    cfg_lock_in_input_bar_low = 11,
    cfg_lock_in_input_bar_high = 12,
    cfg_lock_in_input_overload = 13,
    cfg_lock_in_gain_overload = 14,
    cfg_lock_in_loop_bandwidth_mode = 15,
    cfg_lock_in_spare_16 = 16,
    cfg_lock_in_ref_mode = 17,     // per oscillator
    cfg_lock_in_ref_source = 18,   // per oscillator
    cfg_lock_in_ref_int_freq = 19, // per oscillator, Hz
    cfg_lock_in_ref_slope = 20,    // per reference input
    cfg_lock_in_ref_impedance = 21, // per reference input
    cfg_lock_in_ref_ext_freq = 22, // per oscillator, Hz
    cfg_lock_in_pll_locked = 23,   // per oscillator
    cfg_lock_in_spare_24 = 24,
    cfg_lock_in_demod_signal_source = 25, // per demodulator from here to 39
    cfg_lock_in_demod_ref_source = 26,    // oscillator index; 2 and above: none
    cfg_lock_in_demod_slope = 27,
    cfg_lock_in_demod_tc = 28, // s
    cfg_lock_in_demod_sync = 29,
    cfg_lock_in_demod_phase = 30, // degree
    cfg_lock_in_demod_spare = 31,
    cfg_lock_in_demod_harmonic = 32,
    cfg_lock_in_demod_manual_freq = 33, // Hz
    cfg_lock_in_demod_freq_in_use = 34, // Hz
    cfg_lock_in_freq_comb_f1_order = 35, // set as an integer, read as a double
    cfg_lock_in_freq_comb_f1_source = 36,
    cfg_lock_in_freq_comb_f2_order = 37, // set as an integer, read as a double
    cfg_lock_in_freq_comb_f2_source = 38,
    cfg_lock_in_freq_comb_f2_frequency = 39, // Hz
    cfg_lock_in_sine_add_mode = 40,
    cfg_lock_in_ttl_mode = 41,
    cfg_lock_in_sine_switch = 42,
    cfg_lock_in_sine_source = 43,
    cfg_lock_in_sine_voltage = 44,
    cfg_lock_in_sine_offset = 45,
    cfg_lock_in_sine_phase = 46,
    cfg_lock_in_ttl_phase = 47,
    cfg_lock_in_sine_impedance = 48, // 0: panels show amplitude and offset halved
    cfg_lock_in_sine_spare = 49,
    cfg_lock_in_ch_out_source = 50, // per CH output from here to 55
    cfg_lock_in_ch_out_sensitivity = 51,
    cfg_lock_in_ch_out_voltage = 52,
    cfg_lock_in_ch_out_expand = 53,
    cfg_lock_in_ch_out_offset = 54,
    cfg_lock_in_ch_out_spare = 55,
    cfg_lock_in_spare_56 = 56,
    cfg_lock_in_aux_out_source = 57, // per AUX output from here to 62
    cfg_lock_in_aux_out_sensitivity = 58,
    cfg_lock_in_aux_out_voltage = 59,
    cfg_lock_in_aux_out_expand = 60,
    cfg_lock_in_aux_out_offset = 61,
    cfg_lock_in_aux_out_spare = 62,
    cfg_lock_in_measure_record = 63, // rxy_measure_info_t of the newest block
};

enum sys_oscilloscope_config_type {
    cfg_scope_source = 0,       // source slot 0-1
    cfg_scope_rate_divider = 1, // sample rate = dma_adc_clock / divider
    cfg_scope_length = 2,       // samples
    cfg_scope_trigger_edge = 3,
    cfg_scope_trigger_level = 4,
    cfg_scope_cursor_type = 5,
    cfg_scope_cursor_line = 6,
};

enum sys_fft_config_type {
    cfg_fft_source = 0,
    cfg_fft_rate_divider = 1,
    cfg_fft_length = 2,
    cfg_fft_cursor_type = 3,
    cfg_fft_cursor_line = 4,
    cfg_fft_window = 5, // option index of the FFT window menu
};

// Every code exists once per PID controller (index 0-3).
enum sys_pid_config_type {
    cfg_pid_input_source = 0,
    cfg_pid_set_point = 1,
    cfg_pid_up_limit = 2,
    cfg_pid_down_limit = 3,
    cfg_pid_offset = 4,
    cfg_pid_output_source = 5,
    cfg_pid_p = 6,
    cfg_pid_i = 7,
    cfg_pid_d = 8,
    cfg_pid_integral_up_limit = 9,
    cfg_pid_integral_down_limit = 10,
    cfg_pid_filter_bw = 11,
    cfg_pid_sample_interval = 12,
    cfg_pid_enable = 13,
    cfg_pid_input_value = 14,
    cfg_pid_output_value = 15,
};

// Codes 3..8 exist per swept parameter: 0, 1 oscillator 1, 2 frequency;
// 2, 3 sine output 1, 2 amplitude.
enum sys_sweeper_config_type {
    cfg_sweep_run_state = 0,
    cfg_sweep_parameter = 1,
    cfg_sweep_step_type = 2,
    cfg_sweep_start = 3,
    cfg_sweep_stop = 4,
    cfg_sweep_step = 5,
    cfg_sweep_step_percent = 6,
    cfg_sweep_bandwidth_mode = 7,
    cfg_sweep_step_time = 8,
};

// Modulation codes of the parameter store, one record per modulation channel.
enum modem_config_code {
    cfg_modem_mod_enable = 0,
    cfg_modem_gen_enable = 1,
    cfg_modem_mode = 2, // 0 AM, 1 FM, 2 PM
    cfg_modem_spare_3 = 3,
    cfg_modem_mod_frequency = 4,
    cfg_modem_spare_5 = 5,
    cfg_modem_am_source = 6,
    cfg_modem_am_depth = 7,
    cfg_modem_fm_source = 8,
    cfg_modem_fm_dev = 9,
    cfg_modem_pm_source = 10,
    cfg_modem_pm_dev = 11,
};

// Modulation codes of the spare signalling store: one fewer, the store's
// generation switch has no counterpart, so codes from 1 on are the store's
// code minus one.
enum sys_modem_config_type {
    sys_modem_mod_enable = 0,
    sys_modem_mode = 1,
    sys_modem_spare_2 = 2,
    sys_modem_mod_frequency = 3,
    sys_modem_spare_4 = 4,
    sys_modem_am_source = 5,
    sys_modem_am_depth = 6,
    sys_modem_fm_source = 7,
    sys_modem_fm_dev = 8,
    sys_modem_pm_source = 9,
    sys_modem_pm_dev = 10,
};
