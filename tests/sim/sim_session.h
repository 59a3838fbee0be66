#pragma once

// The instrument side of one link (a TCP connection or the pseudo-terminal):
// command lines in, status lines, answers and the chunked stream out, with the
// fault switches that reliability tests ask for.

#include "tests/sim/sim_instrument_state.h"
#include "tests/sim/sim_profile.h"
#include "tests/sim/sim_signal_model.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

struct sim_session_options {
    double max_records_per_s = 2000;   // real output cap of demodulator frames
    double max_adc_words_per_s = 20000; // real output cap of ADC words
    int config_interval_ms = 500;
    sim_signal_options signal;     // the flat test signal or the device under test, and the noise
    double signal_phase_deg = 0.0; // of the input signal against oscillator 1
    uint64_t timestamp_start = 0;
    qint64 backlog_limit_bytes = 4 << 20; // unsent bytes past which records are dropped
    bool reuse_frame_values = false;      // one set of demodulator values per tick (throughput runs)
    // A flood tick stays short in bytes: generating much more per 10 ms tick
    // holds the first bytes back for a long time on a slow build.
    qint64 flood_bytes_per_tick = 1 << 20;
};

struct sim_session_faults {
    qint64 close_after_bytes = -1; // -1: never
    bool garbage = false;          // foreign bytes before every stream record
    bool flood = false;            // no output cap: as fast as the link takes it
    bool burn_fail = false;        // "STUP" answers "fail!\r"
    // Commands of this mnemonic ("OSSI") are refused: answered "fail\r",
    // the setting kept. Empty: none.
    QString refused_mnemonic;
};

class sim_session {
public:
    struct link_t {
        std::function<void(const QByteArray&)> write;
        std::function<qint64()> backlog; // bytes written but not yet sent
        std::function<void()> close;
        // Told every command line received, without its CR; may be empty.
        std::function<void(const QByteArray&)> received;
    };

    sim_session(const sim_profile& profile, const sim_session_options& options,
                const sim_session_faults& faults, link_t link, bool second_instrument);

    void feed(const QByteArray& bytes);
    void tick(qint64 elapsed_ms);

    void request_close();
    void close_after(qint64 bytes);
    // The next record announces its bulk chunk `added` bytes too long.
    void corrupt_next_record(qint64 added = 1);
    // The next record goes out with its byte at `offset` (0: its first)
    // damaged: that byte's top bit flipped, so a digit, CR or LF of the
    // format is none any more, or the byte set to `value` where one is
    // given. A record shorter than that is sent whole.
    void damage_next_record(qint64 offset, std::optional<uint8_t> value = std::nullopt)
    {
        damage_next_at_ = std::max<qint64>(offset, 0);
        damage_next_value_ = value;
    }
    void stall(qint64 ms);
    // For `ms` the link takes nothing, while the instrument goes on
    // producing records: what its backlog has no room for is dropped, as on
    // a link that cannot keep up.
    void choke(qint64 ms);
    // Everything sent from now on reaches the link `ms` later, in order, as
    // through a terminal that holds it back (0: at once again).
    void delay(qint64 ms) { delay_ms_ = std::max<qint64>(ms, 0); }
    // During a stall, the oldest answer to "RALL?" held goes out at once.
    void pass_answer();
    void set_garbage(bool on) { faults_.garbage = on; }
    void set_flood(bool on) { faults_.flood = on; }
    void set_burn_fail(bool on) { faults_.burn_fail = on; }
    void refuse(const QString& mnemonic) { faults_.refused_mnemonic = mnemonic; }
    // The `nth` "RALL?" from now (1: the next) of each of `nths` is read and
    // not answered, as if its answer were lost.
    void lose_answers(std::vector<int> nths) { lose_countdowns_ = std::move(nths); }
    // What the link brings in the next `ms` is read only then, all at once,
    // as a terminal that keeps writes back and lets them go together does.
    void hold_input(qint64 ms) { input_hold_ms_ = std::max<qint64>(ms, 0); }
    // Once the command line `line` has been read, the next `lines` lines
    // are held and read together as the last of them comes: an instrument
    // that stalls and takes up what waited just as the console writes more.
    void hold_input_after(const QByteArray& line, int lines)
    {
        hold_after_line_ = line;
        hold_lines_ = std::max(lines, 0);
    }
    // The `nth` "RALL?" from now (1: the next) is answered with a line cut
    // short, which no reader can take.
    void damage_answer(int nth) { damage_countdown_ = std::max(nth, 0); }
    // The `nth` status line from now (1: the next) of each of `nths` is not
    // sent at all, with no byte around it damaged, as a lost packet that
    // held it alone.
    void lose_status(std::vector<int> nths) { lose_status_countdowns_ = std::move(nths); }
    // The `nth` status line from now of each of `nths` goes out with a byte
    // damaged. Each status-line word counts from its own request, lost
    // lines too.
    void damage_status(std::vector<int> nths) { damage_status_countdowns_ = std::move(nths); }
    // After the next status line's place, sent or lost, goes one that no
    // line drew.
    void extra_status() { extra_status_ = true; }
    // Every other "RALL?" line from now, the first included, is read `ms`
    // later than it comes, the lines after it waiting too: an instrument
    // whose reads of its lines vary (0: read at once again).
    void read_spread(qint64 ms)
    {
        read_spread_ms_ = std::max<qint64>(ms, 0);
        read_late_turn_ = false;
    }
    // The next "*IDN?" is answered only at release_identity(), later ones at
    // once: an answer that comes after its asker stopped waiting for it.
    void hold_next_identity() { identity_hold_ = identity_hold::armed; }
    void release_identity();
    // A setting changed at the instrument itself, not over this link: the
    // command (e.g. "*PID1,6,0.5") is applied and nothing is answered.
    bool apply_locally(const QString& command) { return state_.apply_command(command); }
    // Demodulator records dropped for want of room on the link.
    qint64 dropped_records() const { return dropped_records_; }
    // Of those, the ones a reader of the time stamps can count for sure:
    // dropped between records of one rate, with the period seen again
    // after them (two records in a row at that rate).
    qint64 countable_drops() const { return countable_drops_ + drops_confirmed_ - drops_at_run_start_; }
    // The time-stamp counter runs on while the demodulator records are off,
    // as an instrument's free-running counter does (off: it stops with them).
    void set_running_counter(bool on) { running_counter_ = on; }
    // The configuration blocks stop while the records go on; when they come
    // again, the first comes at once.
    void set_reports(bool on) { reports_off_ = !on; }
    // The next records the instrument makes are dropped in gaps of these
    // lengths, one record kept between two gaps ("drop 49 49": two equal
    // gaps around one record); counted as dropped.
    void drop_pattern(std::deque<qint64> gaps) { drop_gaps_ = std::move(gaps); }
    // The first spacing after a change of the record rate is this many
    // percent of the new period (0: the old period, then the new one).
    void set_switch_spacing(int percent) { switch_spacing_percent_ = percent; }


private:
    enum class input_mode { commands, image, image_done };

    void feed_image();
    void feed_commands();
    bool held_for_read_spread(const QByteArray& line);
    void release_held_lines_when_all_came();
    void handle_line(const QByteArray& line);
    // Returns 1 success, 0 failure, -1 when the command answers by itself.
    int handle_command(const QString& command);
    void open_flash(const QString& size_text);
    void stream_demod(qint64 elapsed_ms);
    void stream_adc(qint64 elapsed_ms);
    void stream_config(qint64 elapsed_ms);
    QByteArray adc_words(int count);
    uint64_t next_timestamp();
    // Whether the drop pattern takes the record about to be made.
    bool dropped_by_pattern();
    void note_record_sent();
    // The counter's run while the records are off.
    void run_counter(qint64 elapsed_ms);
    // Records of this tick: those the link takes now and those it has no room for.
    struct due_records {
        int sent;
        int dropped;
    };
    due_records records_due(double rate_per_s, double cap_per_s, int unit_bytes, double& credit, qint64 elapsed_ms);
    void send(const QByteArray& bytes, bool answer = false);
    // A line's status line, through the status-line faults.
    void send_status(bool ok);
    // Counts the "RALL?" read against every lose-answer countdown.
    bool answer_lost();
    void send_record(QByteArray record, bool answer = false);
    void release_held();

    const sim_profile& profile_;
    sim_session_options options_;
    sim_session_faults faults_;
    link_t link_;
    bool second_instrument_;
    sim_instrument_state state_;
    sim_signal_model model_;

    QByteArray input_;
    input_mode mode_ = input_mode::commands;
    qint64 image_expected_ = 0, image_received_ = 0;
    bool image_overload_ = false;

    bool xy_on_ = false, adc_on_ = false;
    double xy_credit_ = 0, adc_credit_ = 0;
    qint64 config_elapsed_ms_ = 0;
    uint64_t timestamp_ticks_ = 0;
    double timestamp_fraction_ = 0;
    uint64_t adc_sample_index_ = 0;
    qint64 dropped_records_ = 0;
    // The count of dropped records when the run of one rate began, when the
    // period last came back in it and when its last record went; the
    // confirmed drops of the runs before.
    qint64 drops_at_run_start_ = 0, drops_confirmed_ = 0, drops_at_last_sent_ = 0;
    qint64 countable_drops_ = 0;
    uint32_t drop_run_divider_ = 0;
    bool drop_run_broken_ = false; // the stream was switched on again
    int config_number_ = 0, rall_number_ = 0;
    bool running_counter_ = false;
    bool reports_off_ = false;
    double idle_credit_ = 0;
    std::deque<qint64> drop_gaps_;
    int switch_spacing_percent_ = 0;
    uint32_t stamp_divider_ = 0; // of the last record's spacing
    uint64_t last_stamp_ = 0;

    qint64 written_ = 0;
    bool closed_ = false;
    std::vector<int> lose_countdowns_;
    qint64 input_hold_ms_ = 0;
    QByteArray held_input_;
    QByteArray hold_after_line_;
    int hold_lines_ = 0;
    int held_lines_left_ = 0;
    int damage_countdown_ = 0;
    std::vector<int> lose_status_countdowns_;
    std::vector<int> damage_status_countdowns_;
    bool extra_status_ = false;
    qint64 read_spread_ms_ = 0;
    // The last query line held was that turn's; the next held comes back now.
    bool read_late_turn_ = false;
    bool read_late_released_ = false;
    enum class identity_hold { none, armed, holding };
    identity_hold identity_hold_ = identity_hold::none;
    QByteArray held_identity_;
    qint64 corrupt_next_by_ = 0;
    qint64 damage_next_at_ = -1; // none
    std::optional<uint8_t> damage_next_value_;
    qint64 stall_ms_ = 0;
    qint64 choke_ms_ = 0;
    // Output kept back during a stall or a choke, piece by piece; `answer`
    // marks a "RALL" answer.
    struct held_piece {
        QByteArray bytes;
        bool answer = false;
    };
    std::deque<held_piece> held_;
    qint64 held_bytes_ = 0;
    qint64 delay_ms_ = 0;
    struct delayed_piece {
        QByteArray bytes;
        qint64 due_ms = 0;
    };
    std::deque<delayed_piece> delayed_;
    // The instrument's clock: its answers are stamped with it, in real time
    // whether or not records stream.
    QElapsedTimer clock_;
    uint32_t garbage_seed_ = 12345;
};
