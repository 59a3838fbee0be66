#include "link/communication_app.h"

#include "link/command_ledger.h"

#include "fake_link_operations.h"
#include "tests/common/hang_watchdog.h"
#include "model/instrument_description.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <vector>

// Readable failure output for texts.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QString fixture_json(const char *name)
{
    QFile file(QStringLiteral(LOCKIN_TEST_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs a test in an empty working directory, where the application log goes.
class log_directory {
public:
    log_directory() { QDir::setCurrent(dir.path()); }
    ~log_directory() { QDir::setCurrent(previous); }
    QString log_text() const
    {
        QFile file(dir.filePath("log/ktx.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString previous = QDir::currentPath();
    QTemporaryDir dir;
};

app_config_signal_info_t message(qint32 sender, std::initializer_list<QPair<app_event_type_t, QString>> events)
{
    app_config_signal_info_t info;
    info.type = sender;
    info.events = events;
    return info;
}

app_config_signal_info_t command_message(const QString &text)
{
    return message(app_config_signal_info_t::sender_display, {{app_event_command, text}});
}

class communication_app_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_description = instrument_description_copy(instrument_description_instance());
        fake.json = fixture_json("da2011_capability.json");
        ASSERT_FALSE(fake.json.isEmpty());
    }
    void TearDown() override
    {
        QMutexLocker locker(&instrument_description_mutex());
        instrument_description_instance() = saved_description;
    }

    void pass() { app.state_machine_step(); }

    // Connects and lets the send that follows the connect go out.
    void connect_link(int type = 0)
    {
        app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), uchar(type));
        pass();
        ASSERT_EQ(app.current_link_state(), communication_app::link_send_pending);
        pass();
        ASSERT_EQ(app.current_link_state(), communication_app::link_connected_idle);
        fake.take_wire();
        fake.commands.clear();
    }

    fake_link_operations fake;
    communication_app app{&fake};
    instrument_description saved_description;
};

TEST(communication_app_instance_test, one_controller_per_process_until_its_parent_goes)
{
    auto parent = std::make_unique<QObject>();
    communication_app *first = communication_app_instance(parent.get());
    EXPECT_EQ(first->parent(), parent.get());
    QObject other;
    EXPECT_EQ(communication_app_instance(&other), first);
    EXPECT_NE(first->device_manager(), nullptr);
    parent.reset();
    communication_app *second = communication_app_instance(&other);
    EXPECT_EQ(second->parent(), &other);
    delete second;
}

// ---- queuing rules ---------------------------------------------------------

enum class request { xy_start, xy_stop, adc_start, adc_stop, command, device_window_command, settings_load, reset, pass };

struct request_step {
    request what;
    QString text = QString();
};

struct queuing_case {
    const char *name;
    std::vector<request_step> steps;
    QByteArray wire; // everything written, a final pass included
};

class queuing_rules_test : public communication_app_test, public ::testing::WithParamInterface<queuing_case> {
protected:
    void run(const request_step &step)
    {
        switch (step.what) {
        case request::xy_start: app.communication_app_xy_tranfser_start_slot(); break;
        case request::xy_stop: app.communication_app_xy_tranfser_stop_slot(); break;
        case request::adc_start: app.communication_app_adc_tranfser_start_slot(); break;
        case request::adc_stop: app.communication_app_adc_tranfser_stop_slot(); break;
        case request::command: app.communication_app_tranfser_write_slot(command_message(step.text)); break;
        case request::device_window_command:
            app.communication_app_tranfser_write_slot(
                message(app_config_signal_info_t::sender_device_window, {{app_event_command, step.text}}));
            break;
        case request::settings_load:
            app.communication_app_tranfser_write_slot(
                message(app_config_signal_info_t::sender_display, {{app_event_config_load, step.text}}));
            break;
        case request::reset: app.communication_app_reset_instrument_slot(); break;
        case request::pass: pass(); break;
        }
    }
};

TEST_P(queuing_rules_test, writes_the_expected_lines)
{
    connect_link();
    for (const request_step &step : GetParam().steps)
        run(step);
    pass();
    EXPECT_EQ(fake.take_wire(), GetParam().wire);
    EXPECT_EQ(app.current_link_state(), communication_app::link_connected_idle);
}

const queuing_case queuing_cases[] = {
    {"two_commands_before_a_pass_go_out_as_one_line",
     {{request::command, "PHAS1,10"}, {request::command, "SENS1,3"}}, "PHAS1,10;SENS1,3;\r"},
    {"text_ending_in_a_separator_gets_no_second_one", {{request::command, "PHAS1,10;"}}, "PHAS1,10;\r"},
    {"empty_command_text_adds_no_empty_command",
     {{request::command, ""}, {request::command, "SENS1,3"}}, "SENS1,3;\r"},
    {"device_window_message_queues_nothing", {{request::device_window_command, "PHAS1,10"}}, ""},
    {"settings_event_alone_requests_no_send", {{request::settings_load, "last"}}, ""},
    {"sent_text_is_not_sent_again",
     {{request::command, "PHAS1,10"}, {request::pass}, {request::command, "SENS1,3"}}, "PHAS1,10;\rSENS1,3;\r"},
    {"settings_event_sends_text_that_waits",
     {{request::command, "PHAS1,10"}, {request::pass}, {request::command, "SENS1,3"}, {request::pass},
      {request::settings_load, "last"}},
     "PHAS1,10;\rSENS1,3;\r"},
    {"two_starts_and_one_stop_keep_the_stream_on",
     {{request::xy_start}, {request::xy_start}, {request::xy_stop}}, "HTON1;HTON1;\r"},
    {"last_stop_switches_the_stream_off",
     {{request::xy_start}, {request::xy_start}, {request::pass}, {request::xy_stop}, {request::xy_stop}},
     "HTON1;HTON1;\rHTON0;\r"},
    {"stop_without_a_user_sends_nothing", {{request::xy_stop}, {request::adc_stop}}, ""},
    {"raw_sample_stream_counts_its_own_users",
     {{request::adc_start}, {request::xy_start}, {request::pass}, {request::xy_stop}}, "OSON1;HTON1;\rHTON0;\r"},
    {"last_raw_sample_stop_switches_it_off",
     {{request::adc_start}, {request::pass}, {request::adc_stop}, {request::adc_stop}}, "OSON1;\rOSON0;\r"},
    // The reset is a line of its own, and no empty command line follows it.
    {"reset_replaces_the_waiting_text", {{request::command, "PHAS1,10"}, {request::reset}}, "*RST\r"},
    {"command_after_the_reset_goes_on_the_next_line",
     {{request::reset}, {request::command, "PHAS1,10"}}, "*RST\rPHAS1,10;\r"},
    // The text sent last may be queued again; every copy goes out once, in order.
    {"command_equal_to_the_last_sent_one_is_sent_again",
     {{request::command, "SENS1,3"}, {request::pass}, {request::command, "FREQ1,1000"},
      {request::command, "SENS1,3"}, {request::command, "PHAS1,10"}},
     "SENS1,3;\rFREQ1,1000;SENS1,3;PHAS1,10;\r"},
    {"repeated_stream_start_is_sent_each_time",
     {{request::xy_start}, {request::pass}, {request::xy_start}, {request::adc_start}, {request::pass},
      {request::xy_start}, {request::command, "HTON1;"}},
     "HTON1;\rHTON1;OSON1;\rHTON1;HTON1;\r"},
    {"passes_without_requests_write_nothing", {{request::pass}, {request::pass}}, ""},
};

INSTANTIATE_TEST_SUITE_P(cases, queuing_rules_test, ::testing::ValuesIn(queuing_cases),
                         [](const ::testing::TestParamInfo<queuing_case> &info) { return info.param.name; });

// A window that times what it commands hears when its texts are on the
// link: after the write of their line, each text as it was queued, in
// order; a text queued meanwhile waits for the next line. Texts that will
// never be written are told as such: a refused line, the queue a reset
// replaces, the queue a disconnect clears.
TEST_F(communication_app_test, tells_the_texts_of_each_line_once_written_or_dropped)
{
    connect_link();
    QSignalSpy written(&app, &communication_app::communication_app_commands_written_signal);
    QSignalSpy dropped(&app, &communication_app::communication_app_commands_dropped_signal);
    QStringList wire_when_told;
    QObject::connect(&app, &communication_app::communication_app_commands_written_signal,
                     [&] { wire_when_told << fake.commands.join(QLatin1Char('|')); });
    app.communication_app_tranfser_write_slot(command_message(QStringLiteral("RALL?;")));
    app.communication_app_tranfser_write_slot(command_message(QStringLiteral("FREQ1,200")));
    EXPECT_EQ(written.count(), 0);
    // The line's write began no sooner than the pass, and no later than the
    // line reached the link.
    const auto steady_ns = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    qint64 reached_link_ns = 0;
    fake.refuse_command = [&](const QString &) {
        reached_link_ns = steady_ns();
        return false;
    };
    const qint64 pass_began_ns = steady_ns();
    pass();
    fake.refuse_command = nullptr;
    app.communication_app_tranfser_write_slot(command_message(QStringLiteral("RALL?;")));
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.at(0).at(0).toStringList(), (QStringList{"RALL?;", "FREQ1,200;"}));
    EXPECT_EQ(wire_when_told, QStringList{"RALL?;FREQ1,200;"});
    const qint64 began_ns = written.at(0).at(2).toLongLong();
    EXPECT_LE(pass_began_ns, began_ns);
    EXPECT_LE(began_ns, reached_link_ns);
    pass();
    ASSERT_EQ(written.count(), 2);
    EXPECT_EQ(written.at(1).at(0).toStringList(), QStringList{"RALL?;"});

    EXPECT_EQ(dropped.count(), 0);

    fake.refuse_command = [](const QString &) { return true; };
    app.communication_app_tranfser_write_slot(command_message(QStringLiteral("FREQ1,300;")));
    pass();
    EXPECT_EQ(written.count(), 2);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toStringList(), QStringList{"FREQ1,300;"});
    fake.refuse_command = nullptr;

    app.communication_app_tranfser_write_slot(command_message(QStringLiteral("RALL?;")));
    app.communication_app_tranfser_write_slot(command_message(QStringLiteral("SLVL0.4;")));
    app.communication_app_reset_instrument_slot();
    ASSERT_EQ(dropped.count(), 2);
    EXPECT_EQ(dropped.at(1).at(0).toStringList(), (QStringList{"RALL?;", "SLVL0.4;"}));
    pass();
    EXPECT_EQ(written.count(), 3);

    app.communication_app_tranfser_write_slot(command_message(QStringLiteral("SLVL0.5;")));
    app.communication_app_disconnect_device_set_slot();
    pass();
    ASSERT_EQ(dropped.count(), 3);
    EXPECT_EQ(dropped.at(2).at(0).toStringList(), QStringList{"SLVL0.5;"});
}

// A window knows its own texts by the id of its message, which comes back
// with each text written or dropped; an equal text of another window
// carries that window's id (0: none). A text that comes while no link is
// open is dropped at once, so its sender does not wait for it.
TEST_F(communication_app_test, gives_back_the_id_of_each_text_written_or_dropped)
{
    const auto identified = [](const QString &text, quint64 id) {
        app_config_signal_info_t record = command_message(text);
        record.id = id;
        return record;
    };
    QSignalSpy written(&app, &communication_app::communication_app_commands_written_signal);
    QSignalSpy dropped(&app, &communication_app::communication_app_commands_dropped_signal);
    app.communication_app_tranfser_write_slot(identified(QStringLiteral("RALL?;"), 9));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toStringList(), QStringList{"RALL?;"});
    EXPECT_EQ(dropped.at(0).at(1).value<QVector<quint64>>(), QVector<quint64>{9});

    connect_link();
    app.communication_app_tranfser_write_slot(identified(QStringLiteral("RALL?;"), 7));
    app.communication_app_tranfser_write_slot(command_message(QStringLiteral("RALL?;")));
    pass();
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.at(0).at(0).toStringList(), (QStringList{"RALL?;", "RALL?;"}));
    EXPECT_EQ(written.at(0).at(1).value<QVector<quint64>>(), (QVector<quint64>{7, 0}));

    app.communication_app_tranfser_write_slot(identified(QStringLiteral("SLVL0.4"), 8));
    app.communication_app_reset_instrument_slot();
    ASSERT_EQ(dropped.count(), 2);
    EXPECT_EQ(dropped.at(1).at(0).toStringList(), QStringList{"SLVL0.4;"});
    EXPECT_EQ(dropped.at(1).at(1).value<QVector<quint64>>(), QVector<quint64>{8});
}

TEST_F(communication_app_test, requests_while_idle_change_nothing)
{
    app.communication_app_xy_tranfser_start_slot();
    app.communication_app_adc_tranfser_start_slot();
    app.communication_app_tranfser_write_slot(command_message("PHAS1,10"));
    app.communication_app_reset_instrument_slot();
    app.communication_app_burn_flash_start_slot(QByteArray(100, 'x'));
    pass();
    EXPECT_EQ(app.current_link_state(), communication_app::link_idle_poll);
    EXPECT_TRUE(fake.take_wire().isEmpty());

    // The idle starts did not count: one start and one stop switch the stream off again.
    connect_link();
    app.communication_app_xy_tranfser_start_slot();
    pass();
    app.communication_app_xy_tranfser_stop_slot();
    pass();
    EXPECT_EQ(fake.take_wire(), QByteArray("HTON1;\rHTON0;\r"));
}

TEST_F(communication_app_test, requests_during_the_connect_go_out_after_it)
{
    fake.on_connect = [this] {
        app.communication_app_xy_tranfser_start_slot();
        app.communication_app_tranfser_write_slot(command_message("PHAS1,10"));
    };
    app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), 0);
    pass();
    EXPECT_EQ(app.current_link_state(), communication_app::link_send_pending);
    pass();
    EXPECT_EQ(fake.take_wire(), QByteArray("HTON1;PHAS1,10;\r"));
}

TEST_F(communication_app_test, failed_command_write_is_logged_and_holds_nothing_back)
{
    log_directory directory;
    connect_link();
    fake.refuse_command = [](const QString &text) { return text.startsWith("PHAS"); };
    app.communication_app_tranfser_write_slot(command_message("PHAS1,10"));
    pass();
    EXPECT_TRUE(fake.take_wire().isEmpty());
    EXPECT_TRUE(directory.log_text().contains("ERROR : 'command write failed: PHAS1,10;'"))
        << directory.log_text().toStdString();

    app.communication_app_tranfser_write_slot(command_message("SENS1,3"));
    pass();
    EXPECT_EQ(fake.take_wire(), QByteArray("SENS1,3;\r"));
}

// A line whose write failed is known to the ledger: with nothing of it
// sent, the rate line written next acts at its own status line; with part
// of it sent, the instrument may take that part with the rate line, and
// the status line is unsure, the rate among what it may have done.
TEST_F(communication_app_test, a_failed_write_then_a_rate_line_the_rate_acts_at_its_own_status_line)
{
    command_ledger &ledger = command_ledger::of_link();
    ledger.reset_for_tests();
    connect_link();
    ledger.parse_connection(ledger.connection_written());
    const struct {
        bool cut;
        const char *level;
        const char *rate;
        quint32 divider;
    } cases[] = {{false, "SLVL0.3", "HTSI2000", 2000}, {true, "SLVL0.4", "HTSI100", 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cut ? "part of the line sent" : "nothing sent");
        fake.refuse_command = [](const QString &text) { return text.startsWith("SLVL"); };
        fake.refused_writes_cut = c.cut;
        app.communication_app_tranfser_write_slot(command_message(c.level));
        pass();
        fake.refuse_command = nullptr;
        app.communication_app_tranfser_write_slot(command_message(c.rate));
        pass();
        EXPECT_EQ(fake.take_wire(), QByteArray(c.rate) + ";\r");
        const command_ledger::pairing rate = ledger.status_line(true);
        EXPECT_EQ(rate.sure, !c.cut);
        EXPECT_EQ((rate.sure ? rate.line->effects : rate.doubt).record_divider, c.divider);
    }
}

// ---- connect ---------------------------------------------------------------

struct connect_case {
    const char *name;
    QString identity;
    const char *json_file; // nullptr: the text below
    QString json_text;
    QStringList signals_in_order;
    qint32 state_after;
    bool link_closed;
};

class connect_test : public communication_app_test, public ::testing::WithParamInterface<connect_case> {};

TEST_P(connect_test, reports_progress_and_result_in_order)
{
    const connect_case &c = GetParam();
    fake.identity = c.identity;
    fake.json = c.json_file ? fixture_json(c.json_file) : c.json_text;
    QStringList seen;
    QString model_at_result;
    QObject::connect(&app, &communication_app::communication_app_connect_result_signal,
                     [&](uchar result, const QString &identity) {
                         seen.append(QStringLiteral("%1:%2").arg(result).arg(identity.trimmed()));
                         if (result == communication_app::connect_finished)
                             model_at_result = instrument_description_copy(instrument_description_instance()).model;
                     });
    QObject::connect(&app, &communication_app::communication_app_instrument_info_signal,
                     [&](const QString &json) { seen.append(json == fake.json ? "info" : "other info"); });

    app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0 -> DA2011"), 0);
    pass();

    EXPECT_EQ(seen, c.signals_in_order);
    EXPECT_EQ(app.current_link_state(), c.state_after);
    EXPECT_EQ(fake.calls().contains("disconnect 0"), c.link_closed);
    EXPECT_EQ(fake.calls().value(0), QStringLiteral("connect ttyACM0 -> DA2011 0"));
    if (c.state_after == communication_app::link_send_pending) {
        EXPECT_EQ(model_at_result, QStringLiteral("DA2011"));
    }
}

const QString identity = QStringLiteral("Simulated DA2011 Ver:2.3.1 SN:DA20110001\r");
const QString identity_shown = identity.trimmed();

const connect_case connect_cases[] = {
    {"described_instrument_connects", identity, "da2011_capability.json", {},
     {"30:", "100:" + identity_shown, "info", "101:" + identity_shown}, communication_app::link_send_pending, false},
    {"silent_instrument_fails", QString(), "da2011_capability.json", {}, {"30:", "101:"},
     communication_app::link_idle_poll, false},
    {"missing_description_fails_and_closes", identity, nullptr, QString(), {"30:", "101:"},
     communication_app::link_idle_poll, true},
    {"unreadable_description_fails_and_closes", identity, nullptr, "{\"MODEL\": \"DA20", {"30:", "101:"},
     communication_app::link_idle_poll, true},
};

INSTANTIATE_TEST_SUITE_P(cases, connect_test, ::testing::ValuesIn(connect_cases),
                         [](const ::testing::TestParamInfo<connect_case> &info) { return info.param.name; });

TEST_F(communication_app_test, connect_is_taken_only_while_idle)
{
    connect_link();
    app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM1"), 0);
    EXPECT_EQ(app.current_link_state(), communication_app::link_connected_idle);
    pass();
    EXPECT_EQ(fake.calls().filter("connect").size(), 1);
}

// A connect asked for while a disconnect waits for its pass is carried out
// once the link is closed; a disconnect after it is the last word.
TEST_F(communication_app_test, connect_during_a_pending_disconnect_follows_it)
{
    connect_link();
    app.communication_app_disconnect_device_set_slot();
    app.communication_app_connect_device_set_slot(QStringLiteral("192.168.1.20"), 1);
    EXPECT_EQ(app.current_link_state(), communication_app::link_disconnect_pending);
    pass();
    EXPECT_EQ(fake.calls().last(), QStringLiteral("disconnect 0"));
    EXPECT_EQ(app.current_link_state(), communication_app::link_connect_pending);
    pass();
    EXPECT_EQ(fake.calls().filter("connect ").last(), QStringLiteral("connect 192.168.1.20 1"));
    EXPECT_EQ(app.current_link_state(), communication_app::link_send_pending);

    app.communication_app_disconnect_device_set_slot();
    app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM1"), 0);
    app.communication_app_disconnect_device_set_slot();
    pass();
    EXPECT_EQ(fake.calls().last(), QStringLiteral("disconnect 1"));
    EXPECT_EQ(app.current_link_state(), communication_app::link_idle_poll);
    pass();
    EXPECT_EQ(fake.calls().filter("connect ttyACM1").size(), 0);
}

TEST_F(communication_app_test, disconnect_during_the_connect_is_carried_out_next)
{
    fake.on_connect = [this] { app.communication_app_disconnect_device_set_slot(); };
    app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), 0);
    pass();
    EXPECT_EQ(app.current_link_state(), communication_app::link_disconnect_pending);
    pass();
    EXPECT_EQ(app.current_link_state(), communication_app::link_idle_poll);
    EXPECT_TRUE(fake.calls().contains("disconnect 0"));
}

// ---- disconnect ------------------------------------------------------------

TEST_F(communication_app_test, disconnect_switches_streams_off_drops_users_and_closes)
{
    connect_link(1);
    app.communication_app_xy_tranfser_start_slot();
    app.communication_app_adc_tranfser_start_slot();
    app.communication_app_tranfser_write_slot(command_message("PHAS1,10"));
    app.communication_app_disconnect_device_set_slot();
    // A stop arriving before the pass leaves the disconnect pending.
    app.communication_app_xy_tranfser_stop_slot();
    EXPECT_EQ(app.current_link_state(), communication_app::link_disconnect_pending);
    pass();
    EXPECT_EQ(app.current_link_state(), communication_app::link_idle_poll);
    EXPECT_EQ(fake.take_wire(), QByteArray("HTON0;OSON0;\r"));
    EXPECT_EQ(fake.calls().last(), QStringLiteral("disconnect 1"));

    // The next link starts without stream users; the text of the disconnect
    // went out once and is not sent again after the connect, nor an empty line.
    app.communication_app_connect_device_set_slot(QStringLiteral("192.168.1.20"), 1);
    pass();
    pass();
    EXPECT_EQ(fake.take_wire(), QByteArray());
    app.communication_app_xy_tranfser_stop_slot();
    app.communication_app_adc_tranfser_stop_slot();
    pass();
    EXPECT_TRUE(fake.take_wire().isEmpty());
}

// ---- device-list poll ------------------------------------------------------

// A list is sent whenever the instruments changed, also the empty one when
// the last has gone; a run that found nothing changed sends nothing.
TEST_F(communication_app_test, enumerates_every_200th_idle_pass_and_emits_every_changed_list)
{
    QSignalSpy spy(&app, &communication_app::communication_app_device_list_signal);
    const QList<QStringList> found = {{"usb", "ttyACM0", identity}};
    fake.devices = found;
    for (int i = 1; i < communication_app::device_poll_passes; ++i)
        pass();
    EXPECT_TRUE(fake.calls().filter("enumerate").isEmpty());
    pass();
    EXPECT_EQ(fake.calls().filter("enumerate").size(), 1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QList<QStringList>>(), found);

    fake.devices.reset();
    for (int i = 0; i < communication_app::device_poll_passes; ++i)
        pass();
    EXPECT_EQ(fake.calls().filter("enumerate").size(), 2);
    EXPECT_EQ(spy.count(), 1);

    fake.devices = QList<QStringList>();
    for (int i = 0; i < communication_app::device_poll_passes; ++i)
        pass();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(1).at(0).value<QList<QStringList>>().isEmpty());
}

// The user asks for the list (opens the connect dialog): the next idle pass
// lists the instruments, silent ports given a probe more first; later
// passes count down to the next enumeration as before.
TEST_F(communication_app_test, a_list_asked_for_comes_at_the_next_pass_with_silent_ports_probed_again)
{
    for (int i = 0; i < 10; ++i)
        pass();
    app.communication_app_device_list_request_slot();
    pass();
    EXPECT_EQ(fake.calls(), QStringList({"probe silent ports again", "enumerate"}));
    for (int i = 1; i < communication_app::device_poll_passes; ++i)
        pass();
    EXPECT_EQ(fake.calls().size(), 2);
    pass();
    EXPECT_EQ(fake.calls(), QStringList({"probe silent ports again", "enumerate", "enumerate"}));
}

// Each probe's result goes out as it ends, so an instrument found early
// shows before the rest of the list is probed; the whole list follows only
// when the last probe did not show it already.
TEST_F(communication_app_test, the_list_goes_out_as_each_probe_ends)
{
    QSignalSpy spy(&app, &communication_app::communication_app_device_list_signal);
    const QStringList instrument{"ethernet", "127.0.0.9", identity};
    const QStringList refusing{"ethernet", "127.0.0.2", QString()};
    fake.probed_lists = {{instrument}, {instrument}, {instrument, refusing}};
    fake.devices = QList<QStringList>{instrument, refusing};
    for (int i = 0; i < communication_app::device_poll_passes; ++i)
        pass();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<QList<QStringList>>(), QList<QStringList>{instrument});
    EXPECT_EQ(spy.at(1).at(0).value<QList<QStringList>>(), (QList<QStringList>{instrument, refusing}));

    fake.probed_lists = {{refusing}};
    fake.devices = QList<QStringList>();
    for (int i = 0; i < communication_app::device_poll_passes; ++i)
        pass();
    ASSERT_EQ(spy.count(), 4);
    EXPECT_TRUE(spy.at(3).at(0).value<QList<QStringList>>().isEmpty());
}

// A connect requested while the instrument list is being probed ends the
// probing, so the connect never waits for the rest of the list.
TEST_F(communication_app_test, an_enumeration_gives_way_as_soon_as_a_connect_is_requested)
{
    std::vector<bool> give_way_seen;
    fake.on_enumerate = [&](const std::function<bool()> &give_way) {
        give_way_seen.push_back(give_way());
        app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), 0);
        give_way_seen.push_back(give_way());
    };
    for (int i = 0; i < communication_app::device_poll_passes; ++i)
        pass();
    EXPECT_EQ(give_way_seen, (std::vector<bool>{false, true}));
    pass();
    EXPECT_EQ(fake.calls().filter("connect").value(0), QStringLiteral("connect ttyACM0 0"));
}

// The user clicked Connect; the check of the port that comes before the
// connect request may take seconds, and the poll is held from the click: a
// run under way gives way at once, and no run starts while held, not even
// one the user asked for. Once the connect has failed, or the user gave it
// up before it was requested, the poll goes on, with the list asked for.
struct poll_hold_case {
    const char *name;
    // The connect is requested and fails; else the user gives it up.
    bool connect_fails;
};

void PrintTo(const poll_hold_case &c, std::ostream *out)
{
    *out << c.name;
}

class device_poll_hold_test : public communication_app_test,
                              public ::testing::WithParamInterface<poll_hold_case> {};

TEST_P(device_poll_hold_test, the_poll_holds_from_the_click_until_the_connect_ends)
{
    std::vector<bool> give_way_seen;
    fake.on_enumerate = [&](const std::function<bool()> &give_way) {
        give_way_seen.push_back(give_way());
        app.communication_app_device_poll_hold_slot();
        give_way_seen.push_back(give_way());
    };
    for (int i = 0; i < communication_app::device_poll_passes; ++i)
        pass();
    EXPECT_EQ(give_way_seen, (std::vector<bool>{false, true}));
    fake.on_enumerate = nullptr;

    app.communication_app_device_list_request_slot();
    for (int i = 0; i < 2 * communication_app::device_poll_passes; ++i)
        pass();
    EXPECT_EQ(fake.calls().join(", ").toStdString(), "enumerate");

    if (GetParam().connect_fails) {
        fake.identity.clear();
        app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), 0);
        pass();
        ASSERT_EQ(app.current_link_state(), communication_app::link_idle_poll);
    } else {
        app.communication_app_device_poll_release_slot();
    }
    pass();
    EXPECT_EQ(fake.calls().filter(QRegularExpression("enumerate|probe")).join(", ").toStdString(),
              "enumerate, probe silent ports again, enumerate");
}

// While held, the response thread has nothing to do: it sleeps until the
// hold ends, a list asked for meanwhile included, instead of spinning.
TEST_F(communication_app_test, a_held_poll_sleeps_until_the_hold_ends)
{
    app.communication_app_device_poll_hold_slot();
    app.communication_app_device_list_request_slot();
    auto slept = std::async(std::launch::async, [&] { app.wait_for_next_pass(1); });
    // A wait that ended by itself would have ended long before this.
    EXPECT_EQ(slept.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    hang_watchdog watchdog("the wait once the hold ended");
    app.communication_app_device_poll_release_slot();
    slept.get();
}

INSTANTIATE_TEST_SUITE_P(cases, device_poll_hold_test,
                         ::testing::Values(poll_hold_case{"connect_fails", true},
                                           poll_hold_case{"connect_given_up", false}),
                         [](const ::testing::TestParamInfo<poll_hold_case> &info) { return info.param.name; });

// A click takes the hold before its connect request comes. A request the
// link cannot take (the link was still busy with a connect whose result the
// user had already seen) or a disconnect that gives the connect up ends
// the hold too: once the link is idle the poll runs again.
TEST_F(communication_app_test, the_hold_of_a_click_ends_with_a_connect_not_taken_or_a_disconnect)
{
    const struct {
        const char *name;
        std::function<void()> click;
    } clicks[] = {
        {"a connect while a connect ends",
         [&] {
             fake.on_connect = [&] {
                 app.communication_app_device_poll_hold_slot();
                 app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM1"), 0);
             };
             app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), 0);
         }},
        {"a disconnect during the port check",
         [&] {
             app.communication_app_device_poll_hold_slot();
             app.communication_app_disconnect_device_set_slot();
         }},
    };
    fake.identity.clear();
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.name);
        const int enumerations = fake.calls().filter("enumerate").size();
        c.click();
        for (int i = 0; i < 2 + communication_app::device_poll_passes; ++i)
            pass();
        fake.on_connect = nullptr;
        EXPECT_EQ(app.current_link_state(), communication_app::link_idle_poll);
        EXPECT_EQ(fake.calls().filter("enumerate").size(), enumerations + 1);
    }
    EXPECT_TRUE(fake.calls().filter("ttyACM1").isEmpty());
}

// ---- sample step -----------------------------------------------------------

TEST_F(communication_app_test, sample_step_reads_only_while_a_link_is_up)
{
    QSignalSpy spy(&app, &communication_app::communication_app_sample_data_signal);
    EXPECT_FALSE(app.sample_step());
    EXPECT_EQ(fake.sample_reads, 0);

    connect_link();
    fake.set_samples("00000004\r\nabcd\r\n");
    EXPECT_TRUE(app.sample_step());
    EXPECT_TRUE(app.sample_step()); // nothing came: no signal
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toByteArray(), QByteArray("00000004\r\nabcd\r\n"));
    EXPECT_EQ(fake.sample_reads, 2);
}

TEST_F(communication_app_test, lost_link_backs_off_and_is_reported_once_per_connection)
{
    QSignalSpy spy(&app, &communication_app::communication_app_transfer_anomaly_send);
    connect_link();
    fake.set_lost(true);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(app.sample_step());
    EXPECT_EQ(fake.sample_reads, 0);
    EXPECT_EQ(spy.count(), 1);

    app.communication_app_disconnect_device_set_slot();
    pass();
    connect_link();
    EXPECT_FALSE(app.sample_step());
    EXPECT_EQ(spy.count(), 2);
}

// ---- firmware transfer -----------------------------------------------------

// Answers the firmware exchange as an instrument does; `after_image` and
// `after_flash_write` replace the answers to a complete image and to "STUP".
struct burn_script {
    QString after_announce = QStringLiteral("open flash burn\r");
    QString after_image = QStringLiteral("input burn data complete!\r");
    QString after_flash_write = QStringLiteral("burn finish\r");
};

class firmware_transfer_test : public communication_app_test {
protected:
    void script(const burn_script &answers, qint64 image_size)
    {
        fake.on_command = [this, answers](const QString &text) {
            if (text.startsWith("OPUP"))
                fake.answer(answers.after_announce);
            else if (text == "STUP")
                fake.answer(answers.after_flash_write);
        };
        fake.on_bytes = [this, answers, image_size](qint64 total) {
            if (total == image_size)
                fake.answer(answers.after_image);
        };
    }

    // Starts the burn and runs passes until the controller leaves state 5.
    std::vector<int> burn(const QByteArray &image, int abort_after_passes = -1)
    {
        std::vector<int> reports;
        QObject::connect(&app, &communication_app::communication_app_burn_signal,
                         [&reports](int value) { reports.push_back(value); });
        app.communication_app_burn_flash_start_slot(image);
        EXPECT_EQ(app.current_link_state(), communication_app::link_burning);
        const QDeadlineTimer limit(20000);
        for (int n = 0; app.current_link_state() == communication_app::link_burning && !limit.hasExpired(); ++n) {
            if (n == abort_after_passes)
                app.communication_app_burn_flash_close_slot();
            pass();
        }
        return reports;
    }

    // The port is back in its normal mode and the link idle: with no window
    // using a stream, no stream is asked for.
    void expect_port_restored_and_stream_restarted()
    {
        EXPECT_EQ(app.current_link_state(), communication_app::link_connected_idle);
        EXPECT_EQ(fake.commands.last(), QStringLiteral("ABUP"));
        EXPECT_EQ(fake.calls().filter("reopen").last(), QStringLiteral("reopen 0"));
        EXPECT_TRUE(fake.pauses.contains(1000));
        fake.take_wire();
        pass();
        EXPECT_EQ(fake.take_wire(), QByteArray());
    }
};

struct image_case {
    int size;
    int full_pieces;
    int last_piece;
};

class firmware_image_test : public firmware_transfer_test, public ::testing::WithParamInterface<image_case> {};

TEST_P(firmware_image_test, goes_out_in_pieces_with_progress_every_3072_bytes)
{
    const image_case c = GetParam();
    connect_link();
    script({}, c.size);
    const std::vector<int> reports = burn(QByteArray(c.size, '\x5a'));

    EXPECT_EQ(fake.commands,
              QStringList({"HTON0;OSON0", "OPUP" + QString::number(c.size), "STUP", "ABUP"}));
    QList<int> pieces;
    for (int n = 0; n < c.full_pieces; ++n)
        pieces.append(communication_app::burn_piece_bytes);
    pieces.append(c.last_piece);
    EXPECT_EQ(fake.pieces, pieces);
    std::vector<int> expected;
    for (int sent = 3072; sent <= c.full_pieces * 512 && sent < c.size; sent += 3072)
        expected.push_back(sent);
    expected.push_back(c.size);
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(fake.calls().filter("reopen").value(0), QStringLiteral("reopen 1"));
    expect_port_restored_and_stream_restarted();
}

INSTANTIATE_TEST_SUITE_P(sizes, firmware_image_test,
                         ::testing::Values(image_case{100000, 195, 160}, image_case{512, 0, 512},
                                           image_case{3072, 5, 512}, image_case{3073, 6, 1}),
                         [](const ::testing::TestParamInfo<image_case> &info) {
                             return "bytes_" + std::to_string(info.param.size);
                         });

struct burn_failure_case {
    const char *name;
    burn_script answers;
    std::vector<int> final_reports; // reports after the progress ones
    bool flash_written;             // "STUP" was sent
};

class firmware_failure_test : public firmware_transfer_test,
                              public ::testing::WithParamInterface<burn_failure_case> {};

TEST_P(firmware_failure_test, reports_the_outcome_once_and_ends_the_update)
{
    const burn_failure_case &c = GetParam();
    connect_link();
    app.set_burn_reply_timeout_for_tests(50);
    script(c.answers, 4000);
    const std::vector<int> reports = burn(QByteArray(4000, '\x01'));
    std::vector<int> tail = reports;
    tail.erase(std::remove(tail.begin(), tail.end(), 3072), tail.end());
    EXPECT_EQ(tail, c.final_reports);
    EXPECT_EQ(fake.commands.contains("STUP"), c.flash_written);
    expect_port_restored_and_stream_restarted();
}

const burn_failure_case burn_failure_cases[] = {
    {"finish_wins_over_fail_in_one_read", {"open flash burn\r", "input burn data complete!\r", "fail!\rburn finish\r"},
     {4000}, true},
    {"flash_write_failure", {"open flash burn\r", "input burn data complete!\r", "fail!\r"}, {-1}, true},
    {"overload_reports_once_and_aborts", {"open flash burn\r", "input burn data overload!\r", ""}, {-1}, false},
    {"silent_after_announce", {"", "", ""}, {-1}, false},
    {"silent_after_image", {"open flash burn\r", "", ""}, {-1}, false},
    {"silent_after_flash_write", {"open flash burn\r", "input burn data complete!\r", ""}, {-1}, true},
};

INSTANTIATE_TEST_SUITE_P(cases, firmware_failure_test, ::testing::ValuesIn(burn_failure_cases),
                         [](const ::testing::TestParamInfo<burn_failure_case> &info) { return info.param.name; });

// A write the link did not take fails the update: the instrument would
// otherwise flash an image it never got whole.
struct burn_write_failure_case {
    const char *name;
    const char *refused_command; // a command starting with this is refused; nullptr: a piece
    int refused_piece;
    QStringList commands_written;
    int pieces_written;
    std::vector<int> reports;
    int step;
};

void PrintTo(const burn_write_failure_case &c, std::ostream *out)
{
    *out << c.name;
}

class burn_write_failure_test : public firmware_transfer_test,
                                public ::testing::WithParamInterface<burn_write_failure_case> {};

TEST_P(burn_write_failure_test, reports_failure_and_ends_the_update)
{
    const burn_write_failure_case &c = GetParam();
    log_directory directory;
    connect_link();
    script({}, 4000);
    if (c.refused_command)
        fake.refuse_command = [&c](const QString &text) { return text.startsWith(c.refused_command); };
    else
        fake.refuse_bytes = [&c](int piece) { return piece == c.refused_piece; };
    const std::vector<int> reports = burn(QByteArray(4000, '\x01'));

    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(fake.commands, c.commands_written);
    EXPECT_EQ(fake.pieces.size(), c.pieces_written);
    EXPECT_TRUE(directory.log_text().contains(QString("firmware update: write failed in step %1").arg(c.step)))
        << directory.log_text().toStdString();
    expect_port_restored_and_stream_restarted();
}

const burn_write_failure_case burn_write_failure_cases[] = {
    {"streams_off", "HTON0;OSON0", -1, {"ABUP"}, 0, {-1}, 0},
    {"announce", "OPUP", -1, {"HTON0;OSON0", "ABUP"}, 0, {-1}, 1},
    {"third_piece", nullptr, 2, {"HTON0;OSON0", "OPUP4000", "ABUP"}, 2, {-1}, 3},
    {"flash_write", "STUP", -1, {"HTON0;OSON0", "OPUP4000", "ABUP"}, 8, {3072, -1}, 5},
};

INSTANTIATE_TEST_SUITE_P(cases, burn_write_failure_test, ::testing::ValuesIn(burn_write_failure_cases),
                         [](const ::testing::TestParamInfo<burn_write_failure_case> &info) {
                             return info.param.name;
                         });

// The instrument goes away during the transfer: what the user is told is
// the lost link (the disconnect), once, not a failed burn; the transfer ends.
struct burn_link_lost_case {
    const char *name;
    bool in_a_piece_write; // else while waiting for the flash to open
    int step;
};

class burn_link_lost_test : public firmware_transfer_test,
                            public ::testing::WithParamInterface<burn_link_lost_case> {};

TEST_P(burn_link_lost_test, is_reported_as_the_lost_link_and_ends_the_transfer)
{
    const burn_link_lost_case &c = GetParam();
    log_directory directory;
    connect_link();
    script({}, 4000);
    if (c.in_a_piece_write) {
        fake.refuse_bytes = [this](int piece) {
            if (piece == 2)
                fake.set_lost(true);
            return piece == 2;
        };
    } else {
        fake.on_command = [this](const QString &text) {
            if (text.startsWith("OPUP"))
                fake.set_lost(true);
        };
    }
    QSignalSpy lost(&app, &communication_app::communication_app_transfer_anomaly_send);
    const std::vector<int> reports = burn(QByteArray(4000, '\x01'));
    EXPECT_EQ(std::count(reports.begin(), reports.end(), -1), 0);
    EXPECT_EQ(lost.size(), 1);
    EXPECT_NE(app.current_link_state(), communication_app::link_burning);
    EXPECT_TRUE(directory.log_text().contains(QString("firmware update: the link was lost in step %1").arg(c.step)))
        << directory.log_text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(cases, burn_link_lost_test,
                         ::testing::Values(burn_link_lost_case{"piece_write", true, 3},
                                           burn_link_lost_case{"waiting_for_the_flash", false, 2}),
                         [](const ::testing::TestParamInfo<burn_link_lost_case> &info) { return info.param.name; });

TEST_F(firmware_transfer_test, abort_while_waiting_for_the_flash_ends_the_update)
{
    connect_link();
    script({"", "", ""}, 4000);
    const std::vector<int> reports = burn(QByteArray(4000, '\x01'), 20);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(fake.commands, QStringList({"HTON0;OSON0", "OPUP4000", "ABUP"}));
    EXPECT_TRUE(fake.pieces.isEmpty());
    expect_port_restored_and_stream_restarted();
}

TEST_F(firmware_transfer_test, chatty_instrument_does_not_hold_the_burn_before_the_image)
{
    connect_link();
    script({}, 600);
    fake.chatter = QStringLiteral("00000010\r\nmult-config\r\n");
    const std::vector<int> reports = burn(QByteArray(600, '\x01'));
    EXPECT_EQ(reports, std::vector<int>({600}));
    EXPECT_EQ(fake.pieces, QList<int>({512, 88}));
}

// A start that is not taken is said to be, so the dialog does not wait for
// a transfer that never began.
TEST_F(firmware_transfer_test, starts_only_over_an_open_link)
{
    QSignalSpy refused(&app, &communication_app::communication_app_burn_refused_signal);
    app.communication_app_burn_flash_start_slot(QByteArray(100, 'x'));
    EXPECT_EQ(app.current_link_state(), communication_app::link_idle_poll);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_FALSE(refused.at(0).at(0).toBool());
    connect_link();
    app.communication_app_burn_flash_start_slot(QByteArray(100, 'x'));
    EXPECT_EQ(app.current_link_state(), communication_app::link_burning);
    EXPECT_EQ(refused.size(), 1);

    // Cancelled, the transfer ends over the next passes; a start meanwhile
    // finds the link busy.
    app.communication_app_burn_flash_close_slot();
    app.communication_app_burn_flash_start_slot(QByteArray(100, 'x'));
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused.at(1).at(0).toBool());
    pass();
    EXPECT_EQ(app.current_link_state(), communication_app::link_connected_idle);
    app.communication_app_burn_flash_start_slot(QByteArray(100, 'x'));
    EXPECT_EQ(app.current_link_state(), communication_app::link_burning);
    EXPECT_EQ(refused.size(), 2);
}

// The streams stopped for a transfer or by a reset come back exactly as the
// open windows use them: a window closed afterwards takes its user away,
// and the last one switches its stream off.
enum class stream_break { transfer_done, transfer_cancelled, reset };

struct stream_return_case {
    const char *name;
    stream_break what;
    bool xy_user;
    bool adc_user;
    QByteArray asked_again;
};

class stream_return_test : public firmware_transfer_test,
                           public ::testing::WithParamInterface<stream_return_case> {};

TEST_P(stream_return_test, asks_for_the_windows_streams_only_and_their_last_close_stops_them)
{
    const stream_return_case &c = GetParam();
    connect_link();
    if (c.xy_user)
        app.communication_app_xy_tranfser_start_slot();
    if (c.adc_user)
        app.communication_app_adc_tranfser_start_slot();
    pass();
    fake.take_wire();
    switch (c.what) {
    case stream_break::transfer_done:
        script({}, 600);
        burn(QByteArray(600, '\x01'));
        break;
    case stream_break::transfer_cancelled:
        script({"", "", ""}, 600);
        burn(QByteArray(600, '\x01'), 5);
        break;
    case stream_break::reset:
        app.communication_app_reset_instrument_slot();
        pass();
        EXPECT_EQ(fake.take_wire(), QByteArray("*RST\r"));
        EXPECT_EQ(fake.pauses.last(), communication_app::reset_settle_ms);
        break;
    }
    fake.take_wire();
    pass();
    EXPECT_EQ(fake.take_wire(), c.asked_again);

    app.communication_app_xy_tranfser_stop_slot();
    app.communication_app_adc_tranfser_stop_slot();
    pass();
    QByteArray stopped;
    if (c.xy_user)
        stopped += "HTON0;";
    if (c.adc_user)
        stopped += "OSON0;";
    EXPECT_EQ(fake.take_wire(), stopped.isEmpty() ? QByteArray() : stopped + "\r");
}

const stream_return_case stream_return_cases[] = {
    {"done_without_windows", stream_break::transfer_done, false, false, ""},
    {"done_with_a_record_window", stream_break::transfer_done, true, false, "HTON1;\r"},
    {"cancelled_with_a_scope", stream_break::transfer_cancelled, false, true, "OSON1;\r"},
    {"reset_with_both", stream_break::reset, true, true, "HTON1;OSON1;\r"},
    {"reset_without_windows", stream_break::reset, false, false, ""},
};

INSTANTIATE_TEST_SUITE_P(cases, stream_return_test, ::testing::ValuesIn(stream_return_cases),
                         [](const ::testing::TestParamInfo<stream_return_case> &info) { return info.param.name; });

// Streams asked for again must bring data; when none comes in time the
// console says so once, and not at all when it comes.
TEST_F(firmware_transfer_test, streams_that_do_not_come_back_are_reported_once)
{
    QSignalSpy overdue(&app, &communication_app::communication_app_streams_not_restored_signal);
    app.set_stream_return_limit_for_tests(0);
    connect_link();
    app.communication_app_xy_tranfser_start_slot();
    pass();
    for (bool data_comes : {true, false}) {
        SCOPED_TRACE(data_comes);
        overdue.clear();
        app.communication_app_reset_instrument_slot();
        pass();
        pass();
        if (data_comes)
            fake.set_samples("00000010\r\n");
        for (int step = 0; step < 3; ++step)
            EXPECT_TRUE(app.sample_step());
        EXPECT_EQ(overdue.size(), data_comes ? 0 : 1);
    }
}

TEST_F(firmware_transfer_test, disconnect_during_the_burn_stands)
{
    connect_link();
    script({"", "", ""}, 4000);
    app.communication_app_burn_flash_start_slot(QByteArray(4000, '\x01'));
    for (int n = 0; n < 10; ++n)
        pass();
    app.communication_app_disconnect_device_set_slot();
    pass();
    EXPECT_EQ(app.current_link_state(), communication_app::link_idle_poll);
    EXPECT_EQ(fake.commands.last(), QStringLiteral("HTON0;OSON0;"));
}

} // namespace
