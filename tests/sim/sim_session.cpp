/*
 * Simulates the instrument for one link: feed splits received bytes into command lines or flash
 * image data, and tick produces the measurement streams. Commands change state_, from which model_
 * computes the values that the encoders turn into records. Records pass through send_record, which
 * damages them on request, and then through send, which can hold, delay or cut the output. The
 * timed faults advance in tick, so the owner must keep calling it for a hold or a stall to run
 * out. After request_close the session ignores input and sends nothing more.
 */
#include "tests/sim/sim_session.h"

#include "tests/sim/sim_chunk_encoder.h"
#include "tests/sim/sim_config_encoder.h"
#include "tests/sim/sim_frame_encoder.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr uint64_t mask_40 = (uint64_t(1) << 40) - 1;
constexpr qint64 max_image_bytes = 64 << 20;
constexpr int max_frames_per_record = 1000;
constexpr int max_words_per_record = 4096;
// Per tick, so a flood cannot starve the event loop.
constexpr int max_units_per_tick = 50000;

const QByteArray stup_line = "STUP\r";
const QByteArray abup_line = "ABUP\r";

// Counts one more line against every countdown: whether one ran out on it.
bool counted_out(std::vector<int>& countdowns)
{
    // Each countdown steps on every call, with no early exit: {1, 3} gives true on the first and
    // third calls, and a countdown at 0 stays spent.
    bool out = false;
    for (int& countdown : countdowns)
        out = (countdown > 0 && --countdown == 0) || out;
    return out;
}

// The model's time runs on the time stamps' clock.
sim_signal_options signal_options(sim_signal_options options, const sim_profile& profile)
{
    options.dds_clock_hz = profile.dds_clock_hz;
    return options;
}

} // namespace

sim_session::sim_session(const sim_profile& profile, const sim_session_options& options,
                         const sim_session_faults& faults, link_t link, bool second_instrument)
    : profile_(profile),
      options_(options),
      faults_(faults),
      link_(std::move(link)),
      second_instrument_(second_instrument),
      state_(profile.counts, profile.xy_clock_hz, profile.adc_clock_hz),
      model_(signal_options(options.signal, profile)),
      timestamp_ticks_(options.timestamp_start & mask_40)
{
    clock_.start();
    state_.signal_phase_deg = options.signal_phase_deg;
    // The callback captures this and reads model_ and state_, so the session must stay at the
    // address it was built at; moving or copying it would leave the callback pointing at the old
    // one.
    state_.input_phase_deg = [this](int demod) { return model_.input_phase_deg(state_, demod); };
}

void sim_session::feed(const QByteArray& bytes)
{
    if (closed_)
        return;
    if (input_hold_ms_ > 0 || held_lines_left_ > 0) {
        held_input_ += bytes;
        release_held_lines_when_all_came();
        return;
    }
    input_ += bytes;
    // Each pass consumes input or switches the mode; stop when neither happens.
    for (;;) {
        // The mode is compared as well as the size because feed_image can hand a commit or abort
        // line back to feed_commands without consuming a byte.
        const int before = input_.size();
        const input_mode mode = mode_;
        if (mode_ == input_mode::commands)
            feed_commands();
        else
            feed_image();
        if (closed_ || input_.isEmpty() || (input_.size() == before && mode == mode_))
            break;
    }
    // The lines waited for may have come in the same bytes as the line that began the hold, in
    // which case no further feed call would release them.
    release_held_lines_when_all_came();
}

void sim_session::release_held_lines_when_all_came()
{
    if (held_lines_left_ > 0 && input_hold_ms_ == 0 && held_input_.count('\r') >= held_lines_left_) {
        // Cleared before feeding, or feed would put the same bytes straight back into held_input_.
        held_lines_left_ = 0;
        feed(std::exchange(held_input_, QByteArray()));
    }
}

void sim_session::feed_commands()
{
    int end;
    // The mode is tested for each line since OPUP switches it midway: what follows its CR is image
    // data, even if it contains a CR.
    while (mode_ == input_mode::commands && (end = input_.indexOf('\r')) >= 0) {
        const QByteArray line = input_.left(end);
        if (held_for_read_spread(line)) {
            // The query line is still in input_, so it is held along with what follows and read
            // again when the time is up.
            held_input_.prepend(std::exchange(input_, QByteArray()));
            input_hold_ms_ = read_spread_ms_;
            return;
        }
        input_.remove(0, end + 1);
        handle_line(line);
        if (!hold_after_line_.isEmpty() && line.trimmed() == hold_after_line_) {
            hold_after_line_.clear();
            held_lines_left_ = hold_lines_;
            held_input_.prepend(std::exchange(input_, QByteArray()));
            return;
        }
    }
    // A line without CR that grows without bound is no command.
    if (input_.size() > 65536)
        input_.clear();
}

// A late turn's query line waits, with what comes after it, and is read
// when it comes back.
bool sim_session::held_for_read_spread(const QByteArray& line)
{
    if (read_spread_ms_ <= 0 || !line.trimmed().startsWith("RALL?"))
        return false;
    // The held query comes through here a second time and must pass without starting another turn.
    // Queries thus alternate: with a spread of 50 ms, one waits until a tick finds the 50 ms used
    // up, and the next is read at once.
    if (std::exchange(read_late_released_, false))
        return false;
    read_late_turn_ = !read_late_turn_;
    read_late_released_ = read_late_turn_;
    return read_late_turn_;
}

void sim_session::feed_image()
{
    if (mode_ == input_mode::image) {
        // An abort ends the transfer wherever it stands. The image has no
        // framing, so an abort line is taken as one unless it would be the
        // image's own last bytes.
        const int abort_at = input_.indexOf(abup_line);
        // With 100 bytes expected and 40 received, an abort line found at offset 10 would end at
        // byte 55 and aborts, while one at offset 55 would end at byte 100 and is taken as image
        // data.
        if (abort_at >= 0 && image_received_ + abort_at + abup_line.size() != image_expected_) {
            input_.remove(0, abort_at + abup_line.size());
            image_expected_ = image_received_ = 0;
            mode_ = input_mode::commands;
            return;
        }
        const qint64 take = std::min<qint64>(image_expected_ - image_received_, input_.size());
        image_received_ += take;
        input_.remove(0, int(take));
        if (image_received_ == image_expected_) {
            mode_ = input_mode::image_done;
            send("input burn data complete!\r");
        }
        return;
    }
    // Image complete: only the commit or the abort may follow.
    for (const QByteArray& line : {stup_line, abup_line}) {
        // The line stays in input_; feed_commands reads it next and handle_command acts on it.
        if (input_.startsWith(line)) {
            mode_ = input_mode::commands;
            return;
        }
        // A partial line such as "STU" is left to wait for its remaining bytes; anything else is
        // surplus image data, which makes a later STUP fail.
        if (line.startsWith(input_))
            return;
    }
    input_.clear();
    if (!image_overload_) {
        image_overload_ = true;
        send("input burn data overload!\r");
    }
}

void sim_session::handle_line(const QByteArray& raw_line)
{
    if (link_.received)
        link_.received(raw_line);
    const QString line = QString::fromLatin1(raw_line).trimmed();
    if (line.isEmpty())
        return;
    bool any_status = false, all_ok = true;
    for (const QString& command : line.split(';', Qt::SkipEmptyParts)) {
        // The result is 1 for accepted, 0 for refused and -1 for commands that answer by
        // themselves or not at all. The line gets one status for its 1 and 0 results:
        // "HTON1;*IDN?;OSON1" sends the identity and then a single success.
        const int result = handle_command(command.trimmed());
        if (result < 0)
            continue;
        any_status = true;
        all_ok = all_ok && result == 1;
    }
    if (any_status)
        send_status(all_ok);
}

// Each word counts the status lines from its own request, lost ones too;
// the extra one follows the next status line's place, whether that line
// went out or not.
void sim_session::send_status(bool ok)
{
    // Both lists count before either is acted on, so "lose-status 1" with "damage-status 2" loses
    // the first status and damages the second, turning "success" into "suXcess".
    const bool lost = counted_out(lose_status_countdowns_);
    const bool damaged = counted_out(damage_status_countdowns_);
    const QByteArray line = ok ? "success\r" : "fail\r";
    if (!lost) {
        QByteArray sent = line;
        if (damaged)
            sent[2] = 'X';
        send(sent);
    }
    if (std::exchange(extra_status_, false))
        send(line);
}

bool sim_session::answer_lost()
{
    return counted_out(lose_countdowns_);
}

int sim_session::handle_command(const QString& command)
{
    if (command == "*IDN?") {
        const QByteArray identity = profile_.identity(second_instrument_).toLatin1() + "\r";
        if (identity_hold_ == identity_hold::armed) {
            identity_hold_ = identity_hold::holding;
            held_identity_ = identity;
        } else {
            send(identity);
        }
        return -1;
    }
    if (command == "JSON") {
        send(profile_.json);
        return -1;
    }
    if (command == "RALL?") {
        // A lost query leaves before the record number and the damage countdown move, so the
        // reader finds no gap in the numbering.
        if (answer_lost())
            return -1;
        sim_demod_snapshot s = model_.demodulate(state_, timestamp_ticks_);
        // Stamped when the query is read, on the instrument's real-time clock.
        const auto elapsed_ticks = uint64_t(double(clock_.nsecsElapsed()) * profile_.dds_clock_hz / 1e9);
        // At 100 MHz, 1 ms since the session began adds 100000 ticks. This clock is separate from
        // timestamp_ticks_, which moves with the demodulator records.
        s.timestamp = (options_.timestamp_start + elapsed_ticks) & mask_40;
        QByteArray line = sim_frame_encoder::rall_line(s, profile_.demods(), profile_.noise_pairs());
        if (damage_countdown_ > 0 && --damage_countdown_ == 0)
            line.truncate(line.lastIndexOf(','));
        send_record(sim_chunk_encoder::named_record("RALL", rall_number_++ & 0x7FFF, line), true);
        return -1;
    }
    if (command.startsWith("OPUP")) {
        open_flash(command.mid(4));
        return -1;
    }
    if (command == "STUP") {
        const bool ok = image_expected_ > 0 && image_received_ == image_expected_ && !image_overload_
                        && !faults_.burn_fail;
        send(ok ? "burn finish\r" : "fail!\r");
        return -1;
    }
    if (command == "ABUP") {
        image_expected_ = image_received_ = 0;
        image_overload_ = false;
        return -1;
    }
    if (command == "*RST") {
        state_.reset();
        xy_on_ = adc_on_ = false;
        return 1;
    }
    if (command == "HSBI" || command == "HSBI0" || command == "HSBI1")
        return 1;
    if (command == "HTON1" || command == "HTON0") {
        // Switching from off to on interrupts the even spacing of the stamps, so note_record_sent
        // must begin a new run; a repeated HTON1 while on changes nothing.
        drop_run_broken_ = drop_run_broken_ || (!xy_on_ && command.endsWith('1'));
        xy_on_ = command.endsWith('1');
        return 1;
    }
    if (command == "OSON1" || command == "OSON0") {
        adc_on_ = command.endsWith('1');
        return 1;
    }
    // Tested after the commands above, which therefore cannot be refused. The match is by prefix:
    // a mnemonic of HARM refuses HARM1,10 and HARM2,3 alike.
    if (!faults_.refused_mnemonic.isEmpty() && command.startsWith(faults_.refused_mnemonic))
        return 0;
    return state_.apply_command(command) ? 1 : 0;
}

void sim_session::open_flash(const QString& size_text)
{
    bool ok = false;
    const qint64 size = size_text.toLongLong(&ok);
    if (!ok || size <= 0 || size > max_image_bytes) {
        send("fail!\r");
        return;
    }
    image_expected_ = size;
    image_received_ = 0;
    image_overload_ = false;
    mode_ = input_mode::image;
    send("open flash burn\r");
}

void sim_session::tick(qint64 elapsed_ms)
{
    if (closed_)
        return;
    if (input_hold_ms_ > 0 && (input_hold_ms_ -= elapsed_ms) <= 0) {
        // Zeroed first, since feed stores its bytes again while a hold is running.
        input_hold_ms_ = 0;
        feed(std::exchange(held_input_, QByteArray()));
    }
    if (stall_ms_ > 0) {
        stall_ms_ -= elapsed_ms;
        // A stall stops the streams altogether: no credit builds up and the stamps stand still. A
        // choke, handled below, lets the streams run on into held_ until the backlog limit makes
        // them drop records.
        if (stall_ms_ > 0)
            return;
        stall_ms_ = 0;
        release_held();
        return;
    }
    if (choke_ms_ > 0) {
        choke_ms_ = std::max<qint64>(0, choke_ms_ - elapsed_ms);
        if (choke_ms_ == 0)
            release_held();
    }
    while (!delayed_.empty() && delayed_.front().due_ms <= clock_.elapsed() && !closed_) {
        const QByteArray bytes = delayed_.front().bytes;
        delayed_.pop_front();
        link_.write(bytes);
    }
    if (xy_on_)
        stream_demod(elapsed_ms);
    else if (running_counter_)
        run_counter(elapsed_ms);
    if (adc_on_ && !closed_)
        stream_adc(elapsed_ms);
    if ((xy_on_ || adc_on_) && !closed_)
        stream_config(elapsed_ms);
}

sim_session::due_records sim_session::records_due(double rate_per_s, double cap_per_s, int unit_bytes,
                                                 double& credit, qint64 elapsed_ms)
{
    // Room is what the link and the held pieces leave of the backlog limit. With 1000 bytes of
    // room and 160-byte frames, 10 due records give 6 sent and 4 dropped.
    const qint64 room = options_.backlog_limit_bytes - link_.backlog() - held_bytes_;
    if (faults_.flood)
        return {int(std::clamp<qint64>(std::min(room, options_.flood_bytes_per_tick) / unit_bytes, 0,
                                       max_units_per_tick)),
                0};
    // The fraction carries over: 250 records per second over 10 ms ticks gives 2.5 credit, so 2 go
    // out now and 3 on the next tick.
    credit += std::min(rate_per_s, cap_per_s) * double(elapsed_ms) / 1000.0;
    const int due = int(std::min<double>(std::floor(credit), max_units_per_tick));
    credit -= due;
    // A link that cannot keep up loses what does not fit, as the
    // instrument's would; the lost records still take their time, so a
    // reader sees the gap.
    const int sent = int(std::min<qint64>(due, std::max<qint64>(0, room) / unit_bytes));
    return {sent, due - sent};
}

uint64_t sim_session::next_timestamp()
{
    if (state_.xy_divider != stamp_divider_) {
        if (stamp_divider_ != 0 && switch_spacing_percent_ > 0) {
            // The first stamp after a divider change is placed relative to the last one given out:
            // at equal clocks, a new divider of 1000 and a spacing of 50 put it 500 ticks later.
            const double new_ticks = double(state_.xy_divider) * profile_.dds_clock_hz / profile_.xy_clock_hz;
            timestamp_ticks_ = (last_stamp_ + uint64_t(new_ticks * switch_spacing_percent_ / 100.0)) & mask_40;
            timestamp_fraction_ = 0;
        }
        stamp_divider_ = state_.xy_divider;
    }
    const uint64_t now = last_stamp_ = timestamp_ticks_;
    const double ticks = double(state_.xy_divider) * profile_.dds_clock_hz / profile_.xy_clock_hz
                         + timestamp_fraction_;
    const double whole = std::floor(ticks);
    // Fractions of a tick are carried so that the stamps do not drift: a period of 2.5 ticks
    // advances by 2, 3, 2, 3.
    timestamp_fraction_ = ticks - whole;
    timestamp_ticks_ = (timestamp_ticks_ + uint64_t(whole)) & mask_40;
    return now;
}

bool sim_session::dropped_by_pattern()
{
    if (drop_gaps_.empty())
        return false;
    // With gaps of 2 and 1, two records are dropped, one is kept, one is dropped and one is kept.
    // A gap at 0 marks the record to keep, and an empty list lets the stream run on undisturbed.
    if (drop_gaps_.front() > 0) {
        --drop_gaps_.front();
        return true;
    }
    drop_gaps_.pop_front(); // the record kept between two gaps
    return false;
}

// A record goes out: the drops before the one sent last stand for a reader
// once this one follows it at the period.
void sim_session::note_record_sent()
{
    if (state_.xy_divider != drop_run_divider_ || drop_run_broken_) {
        // A new divider or a restart closes the run and banks its confirmed drops. Those not yet
        // confirmed are left out for good, since the new run starts from the current total.
        countable_drops_ += drops_confirmed_ - drops_at_run_start_;
        drops_at_run_start_ = drops_confirmed_ = dropped_records_;
        drop_run_divider_ = state_.xy_divider;
        drop_run_broken_ = false;
    } else if (dropped_records_ == drops_at_last_sent_) {
        // Say 3 records are dropped, then A and B go out: at A the total differs from the one at
        // the last sent record and nothing is confirmed; at B it is equal, and the 3 become
        // confirmed.
        drops_confirmed_ = dropped_records_;
    }
    drops_at_last_sent_ = dropped_records_;
}

void sim_session::run_counter(qint64 elapsed_ms)
{
    idle_credit_ += profile_.xy_clock_hz / std::max<uint32_t>(1, state_.xy_divider) * double(elapsed_ms) / 1000.0;
    const auto due = qint64(std::floor(idle_credit_));
    idle_credit_ -= double(due);
    for (qint64 i = 0; i < due; ++i)
        next_timestamp();
}

void sim_session::stream_demod(qint64 elapsed_ms)
{
    const double rate = profile_.xy_clock_hz / std::max<uint32_t>(1, state_.xy_divider);
    const due_records records = records_due(rate, options_.max_records_per_s, profile_.frame_bytes(), xy_credit_,
                                            elapsed_ms);
    // With reused values one frame is computed per tick; only its time stamp
    // changes from record to record.
    const std::vector<sim_spectral_line> lines = model_.input_lines(state_);
    const QByteArray reused = options_.reuse_frame_values
        ? sim_frame_encoder::demod_frame(model_.demodulate(state_, 0, lines), profile_.demods(),
                                         profile_.dds_clock_hz)
        : QByteArray();
    // The status word starts at byte 144 of 160 with eight demodulators and at byte 112 of 128
    // with six. It is built from the stamp, so it is rewritten in each reused frame.
    const int status_offset = profile_.demods() * 16 + 16;
    int due = records.sent;
    while (due > 0 && !closed_) {
        const int n = std::min(due, max_frames_per_record);
        QByteArray frames;
        frames.reserve(n * profile_.frame_bytes());
        for (int i = 0; i < n; ++i) {
            const uint64_t stamp = next_timestamp();
            // The stamp is taken before the record is dropped, which is what leaves the gap a
            // reader can see.
            if (dropped_by_pattern()) {
                ++dropped_records_;
                continue;
            }
            note_record_sent();
            if (reused.isEmpty()) {
                frames += sim_frame_encoder::demod_frame(model_.demodulate(state_, stamp, lines),
                                                         profile_.demods(), profile_.dds_clock_hz);
                continue;
            }
            const int at = frames.size();
            frames += reused;
            const uint64_t status = sim_frame_encoder::status_word(stamp, false);
            std::memcpy(frames.data() + at + status_offset, &status, sizeof status);
        }
        if (!frames.isEmpty())
            send_record(sim_chunk_encoder::frames_record(frames));
        due -= n;
    }
    // The records that did not fit come after the sent ones in time, so their stamps are used up
    // here.
    for (int i = 0; i < records.dropped; ++i)
        next_timestamp();
    dropped_records_ += records.dropped;
}

void sim_session::stream_adc(qint64 elapsed_ms)
{
    const double sample_rate = profile_.adc_clock_hz / std::max<uint32_t>(1, state_.adc_divider);
    // Four consecutive samples share a word in the six-demodulator family.
    const double word_rate = profile_.six_demod_family ? sample_rate / 4 : sample_rate;
    const due_records words = records_due(word_rate, options_.max_adc_words_per_s, 8, adc_credit_, elapsed_ms);
    int due = words.sent;
    while (due > 0 && !closed_) {
        const int n = std::min(due, max_words_per_record);
        send_record(sim_chunk_encoder::adc_record(adc_words(n)));
        due -= n;
    }
    // Lost words still move sample time: 10 dropped words are 40 samples in the six-demodulator
    // family and 10 otherwise.
    adc_sample_index_ += uint64_t(words.dropped) * (profile_.six_demod_family ? 4 : 1);
}

QByteArray sim_session::adc_words(int count)
{
    const double sample_rate = profile_.adc_clock_hz / std::max<uint32_t>(1, state_.adc_divider);
    const uint8_t source = state_.adc_source;
    // Sources 0 and 1 are the signal inputs, digitised by the 24-bit (or, on
    // the quad models, 14-bit) converter; the instrument applies the input scale.
    const double scale = source < state_.counts.inputs ? state_.inputs[source].scale : 1.0;
    const std::vector<sim_spectral_line> lines = model_.input_lines(state_);
    QByteArray out;
    out.reserve(count * 8);
    for (int i = 0; i < count; ++i) {
        uint64_t word;
        if (profile_.six_demod_family) {
            uint16_t fields[4];
            for (uint16_t& f : fields) {
                const double v = model_.sample(lines, adc_sample_index_++ / sample_rate, 0) * scale;
                f = source == 0 ? sim_frame_encoder::adc_14_field(v) : sim_frame_encoder::adc_16_field(v);
            }
            word = sim_frame_encoder::quad_word(fields);
        } else {
            const double t = adc_sample_index_++ / sample_rate;
            const double v1 = model_.sample(lines, t, 0) * scale;
            const double v2 = model_.sample(lines, t, 1) * state_.inputs[1].scale;
            const uint32_t low = source <= 1 ? sim_frame_encoder::adc_24_half(v1)
                                             : sim_frame_encoder::adc_16_half(v1);
            word = sim_frame_encoder::pair_word(low, sim_frame_encoder::adc_24_half(v2));
        }
        for (int b = 0; b < 8; ++b)
            out += char((word >> (8 * b)) & 0xFF);
    }
    return out;
}

void sim_session::stream_config(qint64 elapsed_ms)
{
    config_elapsed_ms_ += elapsed_ms;
    // The time goes on adding up while reports are off, so the first block after they return can
    // go out on the next streaming tick.
    if (config_elapsed_ms_ < options_.config_interval_ms || reports_off_)
        return;
    config_elapsed_ms_ = 0;
    const sim_demod_snapshot s = model_.demodulate(state_, timestamp_ticks_);
    const QByteArray block = profile_.six_demod_family ? sim_config_encoder::sectioned_block(state_, s)
                                                       : sim_config_encoder::fixed_block(state_, s);
    send_record(sim_chunk_encoder::named_record("mult-config", config_number_++ & 0x7FFF, block));
}

void sim_session::send_record(QByteArray record, bool answer)
{
    if (corrupt_next_by_ != 0) {
        record = sim_chunk_encoder::corrupt_length(record, corrupt_next_by_);
        corrupt_next_by_ = 0;
    }
    if (damage_next_at_ >= 0) {
        // An offset past the end damages nothing, yet the request is used up by this record.
        // Garbage is prepended later, so the offset counts from the record's own first byte.
        if (damage_next_at_ < record.size())
            record[int(damage_next_at_)] = damage_next_value_ ? char(*damage_next_value_)
                                                              : char(record[int(damage_next_at_)] ^ 0x80);
        damage_next_at_ = -1;
    }
    if (faults_.garbage) {
        // Letters past F, so the foreign bytes never look like a length header.
        QByteArray junk;
        garbage_seed_ = garbage_seed_ * 1103515245u + 12345u;
        const int n = 1 + int((garbage_seed_ >> 16) % 23);
        for (int i = 0; i < n; ++i)
            junk += char('g' + (garbage_seed_ >> (i % 16)) % 20);
        record.prepend(junk);
    }
    send(record, answer);
}

void sim_session::send(const QByteArray& bytes, bool answer)
{
    if (closed_ || bytes.isEmpty())
        return;
    if (stall_ms_ > 0 || choke_ms_ > 0) {
        held_.push_back({bytes, answer});
        held_bytes_ += bytes.size();
        return;
    }
    // A queue that still has entries takes new bytes even when the delay is back at 0, or they
    // would overtake the older ones.
    if (delay_ms_ > 0 || !delayed_.empty()) {
        delayed_.push_back({bytes, clock_.elapsed() + delay_ms_});
        return;
    }
    if (faults_.close_after_bytes >= 0 && written_ + bytes.size() >= faults_.close_after_bytes) {
        // With 90 bytes written and a limit of 100, a 30-byte piece goes out as its first 10 bytes
        // and the link then closes.
        link_.write(bytes.left(int(faults_.close_after_bytes - written_)));
        written_ = faults_.close_after_bytes;
        request_close();
        return;
    }
    written_ += bytes.size();
    link_.write(bytes);
}

void sim_session::request_close()
{
    if (closed_)
        return;
    closed_ = true;
    link_.close();
}

void sim_session::close_after(qint64 bytes)
{
    // Counted from now, so a request mid-stream behaves like one at start.
    faults_.close_after_bytes = written_ + bytes;
    if (bytes == 0)
        request_close();
}

void sim_session::corrupt_next_record(qint64 added)
{
    corrupt_next_by_ = added;
}

void sim_session::release_identity()
{
    if (identity_hold_ == identity_hold::holding)
        send(held_identity_);
    identity_hold_ = identity_hold::none;
    held_identity_.clear();
}

void sim_session::stall(qint64 ms)
{
    const bool was_stalled = stall_ms_ > 0;
    stall_ms_ = std::max<qint64>(ms, 0);
    // "stall 0" ends a stall at once, as its running out would.
    if (was_stalled && stall_ms_ == 0)
        release_held();
}

void sim_session::choke(qint64 ms)
{
    choke_ms_ = std::max<qint64>(ms, 0);
    if (choke_ms_ == 0)
        release_held();
}

void sim_session::release_held()
{
    QByteArray bytes;
    for (const held_piece& piece : held_)
        bytes += piece.bytes;
    // Emptied before sending, because send puts the bytes back into held_ if a stall or choke is
    // still on.
    held_.clear();
    held_bytes_ = 0;
    send(bytes);
}

void sim_session::pass_answer()
{
    const auto answer = std::find_if(held_.begin(), held_.end(), [](const held_piece& p) { return p.answer; });
    if (answer == held_.end())
        return;
    const QByteArray bytes = answer->bytes;
    held_bytes_ -= bytes.size();
    held_.erase(answer);
    // The stall is lifted for this one send, which would otherwise hold the piece again; the
    // answer thus overtakes older pieces, which keep their order.
    const qint64 stall = std::exchange(stall_ms_, 0);
    send(bytes);
    stall_ms_ = stall;
}
