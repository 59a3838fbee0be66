#include "link/communication_app.h"
#include "link/communication_response_thread.h"
#include "link/communication_sample_thread.h"

#include "fake_link_operations.h"
#include "tests/common/hang_watchdog.h"
#include "model/instrument_description.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace {

class communication_threads_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_description = instrument_description_copy(instrument_description_instance());
        QFile file(QStringLiteral(LOCKIN_TEST_DATA_DIR "/da2011_capability.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        fake.json = QString::fromUtf8(file.readAll());
    }
    void TearDown() override
    {
        response.reset();
        sample.reset();
        QMutexLocker locker(&instrument_description_mutex());
        instrument_description_instance() = saved_description;
    }

    void start_threads(communication_app *controller)
    {
        sample = std::make_unique<communication_sample_thread>(
            nullptr, nullptr, communication_sample_thread::default_sleep_interval_ms, controller);
        response = std::make_unique<communication_response_thread>(
            nullptr, communication_response_thread::default_sleep_interval_ms, controller);
        sample->start(communication_sample_thread::start_priority);
        response->start(communication_response_thread::start_priority);
    }

    bool connected()
    {
        app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), 0);
        return QTest::qWaitFor(
            [this] { return app.current_link_state() == communication_app::link_connected_idle; }, watchdog_ms);
    }

    fake_link_operations fake;
    communication_app app{&fake};
    instrument_description saved_description;
    std::unique_ptr<communication_sample_thread> sample;
    std::unique_ptr<communication_response_thread> response;
};

TEST_F(communication_threads_test, threads_without_a_controller_idle_until_given_one)
{
    start_threads(nullptr);
    QTest::qWait(50);
    EXPECT_TRUE(fake.calls().isEmpty());
    EXPECT_EQ(fake.sample_reads, 0);

    response->set_communication_app(&app);
    sample->set_communication_app(&app);
    ASSERT_TRUE(connected());

    QObject receiver;
    QByteArray received;
    QObject::connect(&app, &communication_app::communication_app_sample_data_signal, &receiver,
                     [&received](const QByteArray &data) { received += data; });
    fake.set_samples("00000004\r\nabcd\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, watchdog_ms));
    EXPECT_EQ(received, QByteArray("00000004\r\nabcd\r\n"));

    app.communication_app_tranfser_write_slot({6, {{app_event_command, QStringLiteral("PHAS1,10")}}});
    EXPECT_TRUE(QTest::qWaitFor([this] { return fake.take_wire().contains("PHAS1,10;\r"); }, watchdog_ms));
}

// The fake's sample read blocks until the link is interrupted, with no
// time-out of its own: a stop that does not interrupt it never ends.
TEST_F(communication_threads_test, stop_ends_a_blocked_sample_read)
{
    fake.block_sample_reads = true;
    start_threads(&app);
    ASSERT_TRUE(connected());
    ASSERT_TRUE(QTest::qWaitFor([this] { return fake.sample_reads > 0; }, watchdog_ms));

    hang_watchdog watchdog("stopping the link threads during a blocked sample read");
    sample.reset();
    response.reset();
}

// Connected with nothing to do, the response thread sleeps until a request
// comes, instead of waking every few milliseconds; the request wakes it.
TEST_F(communication_threads_test, a_connected_link_with_nothing_to_send_waits_for_the_next_request)
{
    app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), 0);
    app.state_machine_step(); // connect
    app.state_machine_step(); // the send after it
    ASSERT_EQ(app.current_link_state(), communication_app::link_connected_idle);

    auto waiting = std::async(std::launch::async, [this] { app.wait_for_next_pass(5); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    app.communication_app_tranfser_write_slot({6, {{app_event_command, QStringLiteral("PHAS1,10")}}});
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(app.current_link_state(), communication_app::link_send_pending);
}

// Polling for instruments, the thread sleeps through the passes up to the
// enumeration in one wait (they still count towards it); a connect request
// cuts the wait short.
TEST_F(communication_threads_test, an_idle_wait_counts_its_passes_towards_the_enumeration_and_a_connect_ends_it)
{
    app.wait_for_next_pass(1);
    app.state_machine_step();
    EXPECT_EQ(fake.calls().filter("enumerate").size(), 1);

    auto waiting = std::async(std::launch::async, [this] { app.wait_for_next_pass(1000); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), 0);
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// The user asks for the list (opens the connect dialog) while the thread
// sleeps towards the next enumeration, or while it is in a pass: either way
// the thread is up at once, and its next pass lists the instruments, silent
// ports probed once more.
TEST_F(communication_threads_test, a_list_asked_for_ends_the_idle_wait_or_the_next_one_at_once)
{
    app.wait_for_next_pass(1);
    app.state_machine_step();
    ASSERT_EQ(fake.calls(), QStringList({"enumerate"}));
    const struct {
        const char *asked;
        bool before_the_wait;
    } cases[] = {{"during the wait", false}, {"before the wait", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        if (c.before_the_wait)
            app.communication_app_device_list_request_slot();
        auto waiting = std::async(std::launch::async, [this] { app.wait_for_next_pass(1000); });
        if (!c.before_the_wait) {
            EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
            app.communication_app_device_list_request_slot();
        }
        const bool woken = waiting.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        // Unwoken, the wait would hold the test for minutes.
        if (!woken)
            app.interrupt_link_operations();
        ASSERT_TRUE(woken);
        const int calls = fake.calls().size();
        app.state_machine_step();
        EXPECT_EQ(fake.calls().mid(calls), QStringList({"probe silent ports again", "enumerate"}));
    }
}

// With no link the sample thread has nothing to read: it sleeps until the
// connect that brings a link up, not just for a pass.
TEST_F(communication_threads_test, without_a_link_the_sample_thread_waits_for_one)
{
    auto waiting = std::async(std::launch::async, [this] { app.wait_for_link(50); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    app.communication_app_connect_device_set_slot(QStringLiteral("ttyACM0"), 0);
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    waiting = std::async(std::launch::async, [this] { app.wait_for_link(50); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout); // still connecting
    app.state_machine_step();
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(app.current_link_state(), communication_app::link_send_pending);
}

} // namespace
