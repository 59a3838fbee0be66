// Level sweeps against a model instrument over a model link, the command
// ledger counting its status lines and answers and the answer order
// placing the answers, with faults drawn at random (fixed seeds): answers
// lost, status lines lost whole, damaged or doubled, the link's way out
// slowed for seconds. Whatever the mix, no answer lands at another query
// than its own, a status line the ledger pairs for sure is the one its
// line drew, and an answer it shows proven stands after the lines it says.
// (A status line doubled while a later line waits for one pairs with that
// line, told only when that line's own comes: the mixes double one only
// where the link is quick, so that only a bare query waits.)

#include "link/command_ledger.h"
#include "tools/sweeper/sweep_answer_order.h"

#include <gtest/gtest.h>

#include <QDebug>

#include <deque>
#include <map>
#include <random>

namespace {

constexpr qint64 ms_ns = 1000000;
constexpr qint64 step_ms = 100;
constexpr double stamp_clock = 1e6; // the model stamps in microseconds
constexpr int levels = 9;

struct faults {
    double lose_answer = 0;
    double lose_status = 0;
    double damage_status = 0;
    double extra_status = 0;
    // A slow way out begins at a line with this chance, for a few seconds.
    double slow_out = 0;
};

// What the instrument sends, as the console gets it.
struct sent {
    enum kind_t { status, answer, lost_bytes } kind;
    qint64 arrives_ms;
    quint64 line;      // the line that drew it; 0 for a status line no line drew
    quint64 query = 0; // answer: the query's number in the order
    qint64 read_ms = 0;
};

class model_sweeps
{
public:
    model_sweeps(unsigned seed, const faults &f) : random(seed), odds(f)
    {
        order.set_stamp_clock(stamp_clock);
        order.follow_answer_lines({[this](quint64 through) { return ledger.answer_line(through); },
                                   [this](quint64 through, quint64 line) { ledger.answer_placed(through, line); }});
        ledger.parse_connection(ledger.begin_connection());
    }

    // Runs of nine levels one after the other, each to its end.
    void run(int runs)
    {
        for (int r = 1; r <= runs; ++r) {
            for (int k = 1; k <= levels; ++k) {
                write(QStringLiteral("SLVL0.%1;").arg(k));
                pass(step_ms);
                const quint64 number = order.ask(r, 0.1 * k, -1, 0.0);
                const quint64 line = write(QStringLiteral("RALL?;"));
                order.written(now_ms * ms_ns, sweep_answer_order::query_line{line, line - 1});
                queries_of_lines[line] = number;
                // One query in flight: the next value once it is answered or late.
                while (order.in_flight())
                    pass(1);
            }
        }
        while (order.outstanding() > 0 || !out.empty())
            pass(1);
    }

    int answers_lost = 0;
    int placed = 0;
    int wrong = 0;
    int status_paired_wrongly = 0;
    int answers_proven_wrongly = 0;
    command_ledger ledger;
    sweep_answer_order order;

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }

    quint64 write(const QString &text)
    {
        const quint64 line = ledger.writing({text}, now_ms * ms_ns);
        read(line, text);
        return line;
    }

    // The instrument reads the line as it comes and answers at once.
    void read(quint64 line, const QString &text)
    {
        const qint64 read_ms = now_ms + 1;
        if (chance(odds.slow_out))
            slow_until_ms = read_ms + 1000 + qint64(std::uniform_int_distribution<int>(0, 3000)(random));
        if (text.startsWith(QLatin1String("RALL?"))) {
            if (chance(odds.lose_answer)) {
                ++answers_lost;
                return;
            }
            send({sent::answer, 0, line, 0, read_ms});
            return;
        }
        if (chance(odds.damage_status)) {
            send({sent::lost_bytes, 0, line, 0, read_ms});
        } else if (!chance(odds.lose_status)) {
            send({sent::status, 0, line, 0, read_ms});
            // Doubled: the second no line drew.
            if (chance(odds.extra_status))
                send({sent::status, 0, 0, 0, read_ms});
        }
    }

    // In order: a slow stretch holds back everything behind it too.
    void send(sent what)
    {
        const qint64 delay_ms = what.read_ms < slow_until_ms ? 1500 : 2;
        what.arrives_ms = std::max(out.empty() ? 0 : out.back().arrives_ms, what.read_ms + delay_ms);
        out.push_back(what);
    }

    void pass(qint64 ms)
    {
        for (qint64 i = 0; i < ms; ++i) {
            ++now_ms;
            while (!out.empty() && out.front().arrives_ms <= now_ms) {
                take(out.front());
                out.pop_front();
            }
            count(order.age(now_ms * ms_ns));
        }
    }

    void take(const sent &what)
    {
        switch (what.kind) {
        case sent::lost_bytes:
            ledger.bytes_lost();
            break;
        case sent::status: {
            const command_ledger::pairing pairing = ledger.status_line(true);
            if (pairing.sure && (!pairing.line || pairing.line->number != what.line))
                ++status_paired_wrongly;
            break;
        }
        case sent::answer: {
            const command_ledger::answer_place place = ledger.answer_came();
            if (place.proven && place.through + 1 != what.line)
                ++answers_proven_wrongly;
            sweep_measure_info_t point{};
            point.aux_in[0] = double(queries_of_lines.at(what.line));
            point.timestamp = quint64(what.read_ms * 1000) & 0xFFFFFFFFu;
            count(order.take(point, now_ms * ms_ns, sweep_answer_order::lines_taken{place.through, place.proven}));
            break;
        }
        }
    }

    void count(const sweep_answer_order::outcome &out)
    {
        for (const sweep_answer_order::placed_answer &answer : out.answers) {
            ++placed;
            if (answer.query != quint64(answer.point.aux_in[0]))
                ++wrong;
        }
    }

    std::mt19937 random;
    faults odds;
    qint64 now_ms = 0;
    qint64 slow_until_ms = 0;
    std::deque<sent> out;
    std::map<quint64, quint64> queries_of_lines;
};

TEST(sweep_random_faults, no_answer_lands_at_another_query_and_the_ledger_is_sure_only_where_right)
{
    const struct {
        const char *name;
        faults odds;
    } mixes[] = {
        {"lost answers and status lines", {0.1, 0.1, 0, 0, 0}},
        {"lost answers, damaged and doubled status lines", {0.1, 0, 0.1, 0.05, 0}},
        {"lost answers, lost and damaged status lines, a slow way out now and then", {0.08, 0.08, 0.05, 0, 0.01}},
    };
    for (const auto &mix : mixes) {
        for (unsigned seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(testing::Message() << mix.name << ", seed " << seed);
            model_sweeps sweeps(seed, mix.odds);
            sweeps.run(4);
            EXPECT_EQ(sweeps.wrong, 0);
            EXPECT_EQ(sweeps.status_paired_wrongly, 0);
            EXPECT_EQ(sweeps.answers_proven_wrongly, 0);
            int missing = 0;
            for (int r = 1; r <= 4; ++r)
                missing += sweeps.order.missing(r);
            qInfo().noquote() << QStringLiteral("%1, seed %2: %3 answers lost, %4 points missing, %5 placed, "
                                                "ledger %6 of %7 lines, %8")
                                     .arg(QString::fromLatin1(mix.name))
                                     .arg(seed)
                                     .arg(sweeps.answers_lost)
                                     .arg(missing)
                                     .arg(sweeps.placed)
                                     .arg(sweeps.ledger.lines_taken())
                                     .arg(sweeps.ledger.lines_written())
                                     .arg(sweeps.ledger.sure() ? "sure" : "unsure");
        }
    }
}

} // namespace
