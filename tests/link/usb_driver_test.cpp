#include "link/usb_driver.h"

#include "message_capture.h"
#include "scripted_peer.h"
#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryFile>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <future>
#include <linux/capability.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>

namespace {

peer_handler silent()
{
    return [](const QByteArray &) { return std::vector<peer_action>{}; };
}

class usb_driver_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        peer = scripted_peer::on_pty(silent());
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(driver.port_connect(peer->slave_path()));
    }

    // What the peer received once it has at least `size` bytes (or after a minute).
    QByteArray peer_received(int size)
    {
        QElapsedTimer clock;
        clock.start();
        while (peer->received().size() < size && clock.elapsed() < watchdog_ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return peer->received();
    }

    std::unique_ptr<scripted_peer> peer;
    usb_driver driver;
};

TEST_F(usb_driver_test, text_goes_out_as_its_utf8_bytes)
{
    const QString text = QStringLiteral("PHAS1,10;\u00b5V\u03a9\r");
    driver.port_write_text(text);
    EXPECT_EQ(peer_received(text.toUtf8().size()), text.toUtf8());
}

TEST_F(usb_driver_test, single_bytes_go_out_as_they_are)
{
    const char bytes[] = {'\0', '\r', ';', '\xff'};
    for (const char byte : bytes)
        EXPECT_TRUE(driver.port_write_byte(byte));
    EXPECT_EQ(peer_received(4), QByteArray(bytes, 4));
    driver.port_close();
    EXPECT_FALSE(driver.port_write_byte('x'));
}

// Sixty silent sample reads take ten minutes with the default first-byte
// wait; with a short one they end at once, and data still comes through.
TEST_F(usb_driver_test, sample_reads_wait_for_their_first_byte_as_long_as_set)
{
    driver.port_set_timeouts(usb_driver::inter_byte_timeout_ms, 1);
    {
        hang_watchdog watchdog("sixty silent sample reads with a 1 ms wait");
        for (int i = 0; i < 60; ++i) {
            QByteArray samples("old");
            driver.port_read_samples(samples);
            ASSERT_TRUE(samples.isEmpty()) << i;
        }
    }
    peer->send("flowing");
    QByteArray received;
    for (int attempt = 0; received.size() < 7 && attempt < 60000; ++attempt) {
        QByteArray samples;
        driver.port_read_samples(samples);
        received += samples;
    }
    EXPECT_EQ(received, QByteArray("flowing"));
}

TEST_F(usb_driver_test, firmware_bytes_go_out_after_a_synchronous_reopen)
{
    ASSERT_TRUE(driver.port_reopen(true));
    QByteArray image(512, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i);
    driver.port_write_bytes(image);
    EXPECT_EQ(peer_received(image.size()), image);
}

TEST_F(usb_driver_test, limited_read_keeps_the_first_limit_bytes_of_a_longer_reply)
{
    const QByteArray reply = QByteArray(1500, 'a').replace(1000, 1, "Z");
    peer->send(reply);
    const QByteArray got = driver.port_read_limited(1000, 500);
    EXPECT_EQ(got, reply.left(1000));
}

// Waits of ten minutes below: a read that is not woken, or that ignores
// its end condition, hangs and the watchdog ends the test.
TEST_F(usb_driver_test, a_read_takes_a_reply_that_comes_while_it_waits)
{
    std::future<QByteArray> read = std::async(std::launch::async, [&] { return driver.port_read_all(600000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    peer->send("late\r");
    hang_watchdog watchdog("a read with a reply");
    EXPECT_EQ(read.get(), QByteArray("late\r"));
}

TEST_F(usb_driver_test, reads_with_nothing_arriving_end_after_their_wait)
{
    hang_watchdog watchdog("reads with nothing arriving");
    EXPECT_TRUE(driver.port_read_all(300).isEmpty());
    EXPECT_EQ(driver.port_read_limited(16, 300), QByteArray(16, '\0'));
}

// The source paces itself without sleeping, so the line never falls silent
// long enough to end a burst; it stops once the read has returned, or after
// half a buffer, seconds of stream. A read that waited for a full buffer or
// a silent line would see the source stop first.
TEST_F(usb_driver_test, sample_read_hands_on_a_flowing_stream_without_waiting_for_a_full_buffer)
{
    std::atomic<bool> read_returned{false};
    std::atomic<bool> source_ran_out{false};
    std::thread source([&] {
        constexpr int piece = 64;
        const auto pace = std::chrono::microseconds(200);
        auto next = std::chrono::steady_clock::now();
        for (int sent = 0; !read_returned; sent += piece) {
            if (sent >= usb_driver::receive_buffer_size / 2) {
                source_ran_out = true;
                return;
            }
            peer->send(QByteArray(piece, 's'));
            next += pace;
            while (std::chrono::steady_clock::now() < next && !read_returned)
                std::this_thread::yield();
        }
    });
    QByteArray samples;
    {
        hang_watchdog watchdog("a sample read on a flowing stream");
        driver.port_read_samples(samples);
    }
    const bool ran_out_before_the_read_returned = source_ran_out;
    read_returned = true;
    source.join();

    EXPECT_FALSE(ran_out_before_the_read_returned);
    EXPECT_FALSE(samples.isEmpty());
    EXPECT_EQ(samples, QByteArray(samples.size(), 's'));
}

// A read blocked on a silent instrument must not hold a link thread that is
// being stopped.
TEST_F(usb_driver_test, closing_the_port_wakes_a_waiting_read)
{
    std::future<QByteArray> read = std::async(std::launch::async, [&] { return driver.port_read_all(600000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    driver.port_close();
    hang_watchdog watchdog("a read on a closed port");
    EXPECT_TRUE(read.get().isEmpty());
    EXPECT_FALSE(driver.port_is_open());
}

TEST_F(usb_driver_test, interrupt_wakes_a_waiting_read_and_every_later_one)
{
    std::future<QByteArray> read = std::async(std::launch::async, [&] { return driver.port_read_all(600000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    driver.port_interrupt();
    hang_watchdog watchdog("reads after an interrupt");
    EXPECT_TRUE(read.get().isEmpty());

    peer->send("after the interrupt\r");
    EXPECT_TRUE(driver.port_read_all(600000).isEmpty());
    QByteArray samples;
    driver.port_read_samples(samples);
    EXPECT_TRUE(samples.isEmpty());
}

TEST_F(usb_driver_test, clear_drops_what_the_instrument_sent_before)
{
    peer->send("stale status\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    driver.port_clear();
    peer->send("fresh\r");
    EXPECT_EQ(driver.port_read_all(500), QByteArray("fresh\r"));
}

TEST_F(usb_driver_test, a_port_held_open_cannot_be_opened_again)
{
    usb_driver second;
    EXPECT_FALSE(second.port_connect(peer->slave_path()));
    EXPECT_FALSE(second.port_is_open());
}

TEST_F(usb_driver_test, a_hung_up_device_is_noticed_and_sample_reads_do_not_spin)
{
    peer->hang_up();
    std::atomic<int> reads{0};
    std::atomic<bool> closing{false};
    std::thread reader([&] {
        QByteArray samples;
        while (!closing) {
            driver.port_read_samples(samples);
            ++reads;
        }
    });
    {
        hang_watchdog watchdog("the first read after the hang-up");
        while (reads == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Room for a spinning loop to read again and again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    closing = true;
    driver.port_close();
    reader.join();

    EXPECT_TRUE(driver.port_is_lost());
    EXPECT_LE(reads, 3);
}

// The errno of an open of `path` by another process that lacks
// CAP_SYS_ADMIN, as every user but root does; 0 when it opened.
int open_error_of_another_program(const QByteArray &path)
{
    const pid_t child = fork();
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3]{};
        if (syscall(SYS_capget, &header, capabilities) != 0)
            _exit(254);
        capabilities[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective &= ~CAP_TO_MASK(CAP_SYS_ADMIN);
        if (syscall(SYS_capset, &header, capabilities) != 0)
            _exit(255);
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
        _exit(fd >= 0 ? 0 : errno);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The exclusive mode belongs to the terminal, not to the driver's
// descriptor: left set at the close, it would keep every later opener but
// root out for as long as another program holds the port open (the
// instrument's end of a pseudo-terminal, a terminal program).
TEST(usb_driver_closed, a_closed_port_opens_for_others_while_another_program_holds_it)
{
    auto peer = scripted_peer::on_pty(silent());
    ASSERT_NE(peer, nullptr);
    const QByteArray path = peer->slave_path().toLocal8Bit();
    const int holder = ::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    usb_driver driver;
    ASSERT_TRUE(driver.port_connect(peer->slave_path()));
    int exclusive = 0;
    ASSERT_EQ(ioctl(holder, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    EXPECT_EQ(open_error_of_another_program(path), EBUSY);

    driver.port_close();
    ASSERT_EQ(ioctl(holder, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    EXPECT_EQ(open_error_of_another_program(path), 0);
    EXPECT_TRUE(driver.port_connect(peer->slave_path()));
    ::close(holder);
}

// Another program holds the port in exclusive mode. Root's open gets
// through it; the port must still be left as that program set it: not
// opened for use, its exclusive mode and line settings untouched.
TEST(usb_driver_closed, a_port_another_program_holds_exclusively_is_refused_and_left_as_it_was)
{
    auto peer = scripted_peer::on_pty(silent());
    ASSERT_NE(peer, nullptr);
    const QByteArray path = peer->slave_path().toLocal8Bit();
    const int holder = ::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(holder, &settings), 0);
    settings.c_cflag |= CSTOPB;
    ASSERT_EQ(tcsetattr(holder, TCSANOW, &settings), 0);
    ASSERT_EQ(ioctl(holder, TIOCEXCL), 0);

    usb_driver driver;
    EXPECT_FALSE(driver.port_connect(peer->slave_path()));
    driver.port_write_text(QStringLiteral("*IDN?\r"));
    driver.port_close();

    int exclusive = 0;
    ASSERT_EQ(ioctl(holder, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    termios after{};
    ASSERT_EQ(tcgetattr(holder, &after), 0);
    EXPECT_EQ(after.c_cflag, settings.c_cflag);
    EXPECT_EQ(after.c_lflag, settings.c_lflag);
    EXPECT_TRUE(peer->received().isEmpty());
    ::close(holder);
}

// Each pass of the instrument poll may try a port again: one that will not
// open is logged once, and again only after it opened.
TEST(usb_driver_closed, a_port_that_will_not_open_is_logged_once)
{
    message_capture messages;
    usb_driver driver;
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_FALSE(driver.port_connect(QStringLiteral("ttyACM_missing_device")));
    EXPECT_EQ(message_capture::count_starting_with(QStringLiteral("Failed to open port")), 1);
}

TEST(usb_driver_closed, operations_on_a_closed_port_return_at_once_with_nothing)
{
    usb_driver driver;
    QByteArray untouched("kept");
    hang_watchdog watchdog("operations on a closed port");
    driver.port_write_text(QStringLiteral("*IDN?\r"));
    driver.port_write_bytes("bytes");
    driver.port_clear();
    driver.port_read_samples(untouched);
    EXPECT_TRUE(driver.port_read_all(600000).isNull());
    EXPECT_TRUE(driver.port_read_limited(1000, 600000).isNull());
    EXPECT_EQ(untouched, QByteArray("kept"));
    EXPECT_FALSE(driver.port_is_open());
}

TEST(usb_driver_closed, a_missing_device_or_a_file_that_is_no_terminal_does_not_open)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const QString names[] = {QStringLiteral("ttyACM_missing_device"), file.fileName()};
    for (const QString &name : names) {
        usb_driver driver;
        EXPECT_FALSE(driver.port_connect(name)) << name.toStdString();
        EXPECT_FALSE(driver.port_is_open());
        driver.port_write_text(QStringLiteral("HSBI0\r"));
    }
    EXPECT_EQ(file.size(), 0);
}

TEST(usb_driver_closed, destroying_the_driver_closes_its_port)
{
    // The master sees a hang-up once no slave descriptor is left open.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    {
        usb_driver driver;
        ASSERT_TRUE(driver.port_connect(QString::fromLocal8Bit(ptsname(master))));
        pollfd open_watch{master, POLLHUP, 0};
        EXPECT_EQ(poll(&open_watch, 1, 0), 0);
    }
    pollfd closed_watch{master, 0, 0};
    EXPECT_EQ(poll(&closed_watch, 1, 500), 1);
    EXPECT_TRUE(closed_watch.revents & POLLHUP);
    close(master);
}

TEST(usb_driver_closed, port_list_holds_usb_serial_devices_and_the_test_port_only)
{
    usb_driver driver;
    driver.add_listed_port_for_tests(QStringLiteral("/dev/pts/77"));
    const QStringList ports = driver.port_list();
    ASSERT_FALSE(ports.isEmpty());
    EXPECT_EQ(ports.last(), QStringLiteral("/dev/pts/77"));
    for (const QString &name : ports) {
        EXPECT_TRUE(name.startsWith(QLatin1String("ttyACM")) || name.startsWith(QLatin1String("ttyUSB"))
                    || name == QLatin1String("/dev/pts/77"))
            << name.toStdString();
    }
}

} // namespace
