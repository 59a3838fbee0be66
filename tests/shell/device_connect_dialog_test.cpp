/*
 * Drives a real connect dialog through its child widgets and public calls, and checks the texts it
 * shows and the signals it sends. A connect starts with a button click or with connect_request;
 * for a named USB port the dialog first asks in the background whether another program holds it,
 * and the request signal follows the answer. The tests then play the link's part: they feed
 * connect_process with progress values up to 101, the final result. Calling device_disconnect
 * brings the dialog back to idle between the rounds of a loop. Pseudo-terminals and lock files
 * serve as the ports and their holders.
 */
#include "shell/device_connect_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include "link/port_holders.h"
#include "tests/common/free_terminal.h"
#include "tests/common/hang_watchdog.h"
#include "tests/common/parent_bound_process.h"
#include "tests/common/port_question_gate.h"
#include "toolkit/circle_procees_bar.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A reply the dialog can split in full: the final result turns it into version 1.3.4, serial
// number DA11000042 and model DA2011.
const QString da2011_reply = QStringLiteral("Simulated DA2011 Ver:1.3.4 SN:DA11000042");

// Each test gets a fresh dialog, with spies attached before the test body runs, so the counts
// start at zero.
class connect_dialog : public ::testing::Test
{
protected:
    // Finds a child by its Qt object name and type. A miss is recorded as a failure with the name
    // but does not stop the test, so the names used here must match those the dialog sets.
    template <typename T>
    T *part(const char *name)
    {
        T *child = dialog.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // The USB page's text comes first, then the Ethernet page's. Both are read even though one
    // page is hidden, because the dialog keeps the two in step.
    QStringList state_texts()
    {
        return {part<QLabel>("USB_Connect_State")->text(), part<QLabel>("Ethernet_Connect_State")->text()};
    }

    QStringList button_texts()
    {
        return {part<QPushButton>("USB_Connect_Button")->text(), part<QPushButton>("Ethernet_Connect_Button")->text()};
    }

    // True when all four inputs are on. An expected false therefore says that at least one of them
    // is off.
    bool inputs_enabled()
    {
        return part<QComboBox>("USB_Device")->isEnabled() && part<QLineEdit>("Ethernet_Address_lineEdit")->isEnabled() &&
               part<QRadioButton>("USB_RS232_radioButton")->isEnabled() &&
               part<QRadioButton>("Ethernet_radioButton")->isEnabled();
    }

    // Waits until both rings stand at the value, since they may get there some time after the call
    // that moves them. The exact float comparison works because the values used (0, 30, 100) are
    // whole numbers a float holds exactly. With a number of rings other than two it fails without
    // waiting.
    bool rings_reach(float value)
    {
        const QList<circle_procees_bar *> rings = dialog.findChildren<circle_procees_bar *>();
        return rings.size() == 2 && QTest::qWaitFor(
                                        [&]() {
                                            return rings.at(0)->curve_start_value() == value &&
                                                   rings.at(1)->curve_start_value() == value;
                                        },
                                        watchdog_ms);
    }

    QMessageBox *fail_box() { return dialog.findChild<QMessageBox *>(QStringLiteral("connect_fail_box")); }

    // A USB connect goes out once the question whether another program
    // holds the port has been answered.
    bool requested(int count)
    {
        // Waits for at least count requests, then insists on exactly that many, so a surplus one
        // fails too. With a count of 0 it does not wait: it checks that nothing has been sent so
        // far.
        return QTest::qWaitFor([&]() { return requests.size() >= count; }, watchdog_ms) && requests.size() == count;
    }

    // Declared before the spies because they are built on it; members are destroyed in reverse
    // order, so the spies go first.
    device_connect_dialog dialog;
    // Argument 0 of a recorded request is the port or address, argument 1 the link type: 0 for
    // USB, 1 for Ethernet.
    QSignalSpy requests{&dialog, &device_connect_dialog::device_window_connect_send};
    QSignalSpy disconnects{&dialog, &device_connect_dialog::device_window_disconnet_send};
};

TEST_F(connect_dialog, form_starts_idle_on_the_usb_page)
{
    EXPECT_EQ(dialog.windowTitle(), "Connect to device");
    EXPECT_EQ(dialog.size(), QSize(230, 270));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(part<QRadioButton>("USB_RS232_radioButton")->text(), "USB/RS232");
    EXPECT_EQ(part<QRadioButton>("Ethernet_radioButton")->text(), "TCP/IP");
    EXPECT_EQ(part<QLineEdit>("Ethernet_Address_lineEdit")->text(), "192.168.1.1");
    EXPECT_EQ(button_texts(), QStringList({"Connect", "Connect"}));
    EXPECT_FALSE(part<QWidget>("USB_Connect_Widget")->isHidden());
    EXPECT_TRUE(part<QWidget>("Ethernet_Connect_Widget")->isHidden());

    QTest::mouseClick(part<QRadioButton>("Ethernet_radioButton"), Qt::LeftButton);
    EXPECT_TRUE(part<QWidget>("USB_Connect_Widget")->isHidden());
    EXPECT_FALSE(part<QWidget>("Ethernet_Connect_Widget")->isHidden());
    // The box exists from the start and is merely hidden, which is why the tests can look it up
    // before any connect has failed.
    ASSERT_NE(fail_box(), nullptr);
    EXPECT_FALSE(fail_box()->isVisible());
}

TEST_F(connect_dialog, successful_connection_moves_rings_then_reads_disconnect)
{
    dialog.show();
    QTest::mouseClick(part<QRadioButton>("Ethernet_radioButton"), Qt::LeftButton);
    part<QLineEdit>("Ethernet_Address_lineEdit")->setText("127.0.0.1");
    QTest::mouseClick(part<QPushButton>("Ethernet_Connect_Button"), Qt::LeftButton);

    // No waiting here: an Ethernet connect has no port to ask about, so its request goes out
    // within the click.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).at(0).toString(), "127.0.0.1");
    EXPECT_EQ(requests.at(0).at(1).value<uchar>(), 1);
    EXPECT_EQ(state_texts(), QStringList({"Connecting...", "Connecting..."}));
    EXPECT_FALSE(part<QPushButton>("USB_Connect_Button")->isEnabled());
    EXPECT_FALSE(inputs_enabled());

    // A progress of 100 is not yet the end. Even with the full reply in hand the call returns an
    // empty list and the state stays at Connecting; the next call, with 101, is the one that
    // yields the device's details.
    for (uchar progress : {uchar(30), uchar(100)}) {
        EXPECT_TRUE(dialog.connect_process(progress, progress == 100 ? da2011_reply : QString()).isEmpty());
        EXPECT_TRUE(rings_reach(progress));
        EXPECT_EQ(state_texts(), QStringList({"Connecting...", "Connecting..."}));
    }
    EXPECT_EQ(dialog.connect_process(101, da2011_reply), QStringList({"1.3.4", "DA11000042", "DA2011"}));
    EXPECT_EQ(state_texts(), QStringList({"", ""}));
    EXPECT_EQ(button_texts(), QStringList({"Disconnect", "Disconnect"}));
    EXPECT_TRUE(part<QPushButton>("Ethernet_Connect_Button")->isEnabled());
    // The inputs stay locked while connected, so the port or address cannot be changed under a
    // live connection; the disconnect below unlocks them.
    EXPECT_FALSE(inputs_enabled());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(rings_reach(100));

    // The dialog hid itself on success, so it is shown again to reach the button, which now
    // disconnects. The request count staying at 1 proves that the same button did not start a
    // second connect.
    dialog.show();
    QTest::mouseClick(part<QPushButton>("Ethernet_Connect_Button"), Qt::LeftButton);
    EXPECT_EQ(disconnects.size(), 1);
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(button_texts(), QStringList({"Connect", "Connect"}));
    EXPECT_TRUE(inputs_enabled());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(rings_reach(0));
}

TEST_F(connect_dialog, failed_final_results_show_the_failure_box)
{
    // Both replies end in the same box, but differ in what happens to the link. Without a reply
    // there is nothing to drop, so 0 disconnects; a device that answered with a model the dialog
    // does not know has an open link, which is dropped with 1 disconnect.
    const struct {
        const char *name;
        QString reply;
        int disconnects;
    } cases[] = {
        {"no reply", QString(), 0},
        {"unknown model drops the link", QStringLiteral("Simulated XY1234 Ver:1 SN:X1"), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The spies and the box carry over from the round before, so they are reset; otherwise the
        // second round could pass on the first one's results.
        disconnects.clear();
        fail_box()->hide();
        requests.clear();
        dialog.connect_request(0, "ttyACM0");
        // The USB request arrives only after the background port check, so the progress calls have
        // to wait for it.
        ASSERT_TRUE(requested(1));
        dialog.connect_process(100, c.reply);
        EXPECT_TRUE(dialog.connect_process(101, c.reply).isEmpty());
        EXPECT_EQ(disconnects.size(), c.disconnects);
        EXPECT_TRUE(fail_box()->isVisible());
        EXPECT_EQ(fail_box()->windowTitle(), "Connection failed!");
        EXPECT_EQ(fail_box()->text(),
                  "Couldn't find a device at the communication port or is occupied by another program.");
        EXPECT_EQ(button_texts(), QStringList({"Connect", "Connect"}));
        EXPECT_TRUE(inputs_enabled());
        EXPECT_TRUE(rings_reach(0));
    }
}

// An address the link cannot take is refused before anything is sent, so
// the user is not left waiting for a connect time-out.
TEST_F(connect_dialog, ethernet_address_that_is_no_ipv4_literal_is_refused_at_once)
{
    QTest::mouseClick(part<QRadioButton>("Ethernet_radioButton"), Qt::LeftButton);
    auto *address_box = dialog.findChild<QMessageBox *>(QStringLiteral("address_box"));
    ASSERT_NE(address_box, nullptr);
    EXPECT_FALSE(address_box->isVisible());

    const char *const refused[] = {"192.168.1.1127.0.0.1", "192.168.1", "10.1", "192.168.001.010", "256.1.1.1",
                                   "1.2.3.4.5", "0x7f.0.0.1", "instrument.local", "::1", ""};
    for (const char *address : refused) {
        SCOPED_TRACE(address);
        address_box->hide();
        part<QLineEdit>("Ethernet_Address_lineEdit")->setText(QString::fromLatin1(address));
        QTest::mouseClick(part<QPushButton>("Ethernet_Connect_Button"), Qt::LeftButton);
        // The same address is tried by both ways in, the button and the direct call. The checks
        // below cover the two together: neither may send a request or leave the idle state.
        dialog.connect_request(1, QString::fromLatin1(address));
        EXPECT_TRUE(requests.isEmpty());
        EXPECT_TRUE(address_box->isVisible());
        EXPECT_EQ(address_box->text(),
                  QStringLiteral("\"%1\" is not an IPv4 address such as 192.168.1.1.").arg(QLatin1String(address)));
        EXPECT_FALSE(fail_box()->isVisible());
        EXPECT_EQ(button_texts(), QStringList({"Connect", "Connect"}));
        EXPECT_EQ(state_texts(), QStringList({"", ""}));
        EXPECT_TRUE(inputs_enabled());
        // The refused text stays in the field, so the user can correct it instead of typing it
        // again.
        EXPECT_EQ(part<QLineEdit>("Ethernet_Address_lineEdit")->text(), QString::fromLatin1(address));
    }

    // Spaces around an address do not make it invalid, and the request carries the text just as
    // typed, spaces included.
    for (const char *address : {"10.0.0.255", " 127.0.0.1 "}) {
        SCOPED_TRACE(address);
        requests.clear();
        // The round before left the dialog connecting, with its inputs locked. Without this return
        // to idle the next click would not start a new connect.
        dialog.device_disconnect();
        part<QLineEdit>("Ethernet_Address_lineEdit")->setText(QString::fromLatin1(address));
        QTest::mouseClick(part<QPushButton>("Ethernet_Connect_Button"), Qt::LeftButton);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.at(0).at(0).toString(), QString::fromLatin1(address));
        EXPECT_EQ(state_texts(), QStringList({"Connecting...", "Connecting..."}));
    }
}

TEST_F(connect_dialog, usb_connect_with_an_empty_list_sends_an_empty_port)
{
    QTest::mouseClick(part<QPushButton>("USB_Connect_Button"), Qt::LeftButton);
    // With no port name there is nothing to check for a holder, so the request is expected at
    // once, without the wait other USB connects need.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).at(0).toString(), "");
    EXPECT_EQ(requests.at(0).at(1).value<uchar>(), 0);
    EXPECT_EQ(state_texts(), QStringList({"Connecting...", "Connecting..."}));
}

TEST_F(connect_dialog, request_picks_the_entry_of_exactly_that_port)
{
    // ttyACM10 stands ahead of ttyACM1 on purpose: a match by prefix or by substring would pick
    // entry 0 for ttyACM1 instead of entry 1.
    dialog.device_list_update({{"usb", "ttyACM10", da2011_reply},
                               {"usb", "ttyACM1", "Simulated QZ2032 Ver:1 SN:Q1"},
                               {"usb", "COM3", da2011_reply}});
    auto *devices = part<QComboBox>("USB_Device");
    // Starts from the Ethernet page, so that the first USB request has to bring the USB page back.
    QTest::mouseClick(part<QRadioButton>("Ethernet_radioButton"), Qt::LeftButton);

    // A request may name the bare port or the whole label; "ttyACM10 -> DA2011" is cut down to
    // ttyACM10 before it is sent. A port that is not listed, such as ttyACM, selects no entry (-1)
    // but is still requested under its own name.
    const struct {
        QString requested;
        int entry;
        QString port;
    } cases[] = {
        {"ttyACM1", 1, "ttyACM1"},
        {"COM3", 2, "COM3"},
        {"ttyACM10 -> DA2011", 0, "ttyACM10"},
        {"ttyACM", -1, "ttyACM"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requested.toStdString());
        requests.clear();
        dialog.device_disconnect();
        dialog.connect_request(0, c.requested);
        EXPECT_EQ(devices->currentIndex(), c.entry);
        EXPECT_FALSE(part<QWidget>("USB_Connect_Widget")->isHidden());
        ASSERT_TRUE(requested(1));
        EXPECT_EQ(requests.at(0).at(0).toString(), c.port);
        EXPECT_EQ(requests.at(0).at(1).value<uchar>(), 0);
    }
}

TEST_F(connect_dialog, device_list_labels_usb_ports_with_their_model)
{
    // Five rows give three labels. The Ethernet row and the row too short to name a port are left
    // out; an unknown model or an empty reply leaves the port name alone, without an arrow.
    EXPECT_EQ(device_connect_dialog::usb_device_labels({{"usb", "ttyACM0", "Simulated QZ2032 Ver:1 SN:Q1"},
                                                       {"usb", "ttyUSB0", "Simulated XY1234 Ver:1 SN:X1"},
                                                       {"ethernet", "127.0.0.1", da2011_reply},
                                                       {"usb", "ttyACM2", ""},
                                                       {"usb"}}),
              QStringList({"ttyACM0 -> QZ2032", "ttyUSB0", "ttyACM2"}));

    auto *devices = part<QComboBox>("USB_Device");
    dialog.device_list_update({{"usb", "ttyACM0", da2011_reply}, {"usb", "ttyACM1", da2011_reply}});
    devices->setCurrentIndex(1);
    dialog.device_list_update({{"usb", "ttyACM0", da2011_reply}, {"usb", "ttyACM1", da2011_reply}});
    // While idle, a new list puts the selection back on the first entry, even if the same ports
    // are listed. During a connect the port under way is kept instead, as a later test checks.
    EXPECT_EQ(devices->currentIndex(), 0);
    EXPECT_EQ(devices->currentText(), "ttyACM0 -> DA2011");
}

// A pseudo-terminal that another program (a shell's sleep) has open.
class held_terminal
{
public:
    // O_CLOEXEC keeps the master side out of the child, so the child holds just the terminal side.
    // O_NOCTTY stops the terminal from becoming the test's controlling terminal.
    held_terminal() : master(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        // On failure the path stays empty, which is how the tests learn that the terminal could
        // not be set up.
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        path = QString::fromLocal8Bit(ptsname(master));
        // The argument after the command string becomes $0, which passes the path without any
        // quoting trouble. With exec the sleep replaces the shell and keeps its process id, so
        // holder_pid names the process that really has the terminal open.
        holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec sleep 60 < \"$0\""), path});
        const QString held = QStringLiteral("/proc/%1/fd/0").arg(holder.processId());
        // A started shell has not necessarily opened its redirected input yet. Waiting until
        // descriptor 0 links to the terminal makes sure that the port is held before a test asks
        // about it.
        if (!holder.waitForStarted() ||
            !QTest::qWaitFor([&]() { return QFile::symLinkTarget(held) == path; }, watchdog_ms))
            path.clear();
    }
    ~held_terminal()
    {
        // The child is killed and waited for before the master is closed, so no holder outlives
        // the object.
        holder.kill();
        holder.waitForFinished();
        if (master >= 0)
            ::close(master);
    }

    qint64 holder_pid() const { return holder.processId(); }

    QString path;

private:
    int master;
    parent_bound_process holder;
};

// A connect to a port another program holds sends nothing until the user
// says Connect in the box; every other way out of the box is a no, told
// once, and leaves the dialog as it was.
TEST_F(connect_dialog, a_port_another_program_holds_is_connected_only_when_the_user_says_so)
{
    held_terminal port;
    ASSERT_FALSE(port.path.isEmpty());
    auto *asked = dialog.findChild<QMessageBox *>(QStringLiteral("held_port_box"));
    ASSERT_NE(asked, nullptr);
    QSignalSpy declined(&dialog, &device_connect_dialog::device_window_connect_declined_send);
    // Buttons are found by their visible text, so a changed caption in the box makes the lookup
    // return null.
    const auto button = [asked](const char *text) {
        for (QPushButton *b : asked->findChildren<QPushButton *>()) {
            if (b->text() == QLatin1String(text))
                return b;
        }
        return static_cast<QPushButton *>(nullptr);
    };
    // Connect has to come last: it leaves the dialog connecting, while the three refusals return
    // it to idle for the next round.
    const struct {
        const char *name;
        std::function<void()> answer;
        int requests;
    } ways_out[] = {
        {"Cancel", [&]() { button("Cancel")->click(); }, 0},
        {"Escape", [&]() { QTest::keyClick(asked, Qt::Key_Escape); }, 0},
        {"closed", [&]() { asked->close(); }, 0},
        {"Connect", [&]() { button("Connect")->click(); }, 1},
    };
    int declines = 0;
    for (const auto &way : ways_out) {
        SCOPED_TRACE(way.name);
        // True means that the request was taken up, not that it was sent; nothing goes out until
        // the box is answered.
        EXPECT_TRUE(dialog.connect_request(0, port.path));
        ASSERT_TRUE(QTest::qWaitFor([&]() { return asked->isVisible(); }, watchdog_ms));
        EXPECT_TRUE(asked->text().startsWith(QStringLiteral("Another program holds the port %1.").arg(port.path)));
        EXPECT_TRUE(requests.isEmpty());
        EXPECT_EQ(button_texts(), QStringList({"Connect", "Connect"}));
        EXPECT_TRUE(inputs_enabled());
        way.answer();
        EXPECT_FALSE(asked->isVisible());
        // A running total, because the spy is not cleared: each refusal adds 1 and Connect adds 0,
        // giving 1, 2, 3, 3 over the four rounds.
        declines += 1 - way.requests;
        EXPECT_TRUE(QTest::qWaitFor([&]() { return declined.size() == declines; }, watchdog_ms));
        ASSERT_EQ(requests.size(), way.requests);
    }
    EXPECT_EQ(requests.at(0).at(0).toString(), port.path);
    EXPECT_EQ(state_texts(), QStringList({"Connecting...", "Connecting..."}));
    // Delivers whatever is still queued, so that a refusal told twice, or one told after Connect,
    // would show up in the final count.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(declined.size(), 3);
}

// Whether another program holds a port takes a walk through every
// process's descriptors, seconds on a server with thousands of processes.
// Here the question waits on a lock file that is a pipe until the window
// has turned a few times: the Connect click returns at once, the window
// goes on turning while the question is asked, and the answer comes after.
TEST_F(connect_dialog, the_window_goes_on_while_it_asks_whether_a_port_is_held)
{
    held_terminal port;
    ASSERT_FALSE(port.path.isEmpty());
    const QTemporaryDir lock_folder;
    ASSERT_TRUE(lock_folder.isValid());
    // The lock file is named after the last part of the port's path: /dev/pts/7 gives LCK..7.
    const QByteArray lock_path =
        QFile::encodeName(lock_folder.filePath(QStringLiteral("LCK..") + QFileInfo(port.path).fileName()));
    // Opening a pipe for reading blocks until someone opens it for writing. That holds the
    // question for as long as the test wants.
    ASSERT_EQ(mkfifo(lock_path.constData(), 0600), 0);
    // Whatever happens, the question's read ends (a writer that closes at
    // once) and the lock folders are the system's again.
    struct lock_released {
        // A reference, so the path must outlive this guard; it is declared earlier and is
        // therefore destroyed later.
        const QByteArray &path;
        QStringList before;
        ~lock_released()
        {
            // If a reader is waiting, opening and closing the pipe gives it an end of file and
            // lets it finish. Without a reader the non-blocking open fails at once instead of
            // hanging the test's clean-up.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            port_holders::set_lock_folders_for_tests(before);
        }
    } const released{lock_path, port_holders::set_lock_folders_for_tests({lock_folder.path()})};
    // A question asked on the window's own thread would wait for a lock
    // that only the window's turning writes.
    hang_watchdog watchdog("a Connect click");
    // Makes the held terminal the sole entry, so the Connect click below asks about this port.
    dialog.device_list_update({{"usb", port.path, da2011_reply}});
    auto *asked = dialog.findChild<QMessageBox *>(QStringLiteral("held_port_box"));
    ASSERT_NE(asked, nullptr);
    // The lock is written (naming the holder) once the window has turned
    // three times and the question is reading it.
    int turns = 0;
    // Stays -1 until the lock is written, then holds the turn at which that happened. A failed
    // write stores 0, which stops further tries and fails the check for at least 3.
    int written_at = -1;
    QTimer turning;
    QObject::connect(&turning, &QTimer::timeout, [&]() {
        ++turns;
        if (turns < 3 || written_at >= 0)
            return;
        // The non-blocking open fails while nobody has the pipe open for reading, so the timer
        // tries again on its next turn until the question has got that far.
        const int fd = ::open(lock_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        const QByteArray pid = QByteArray::number(qint64(port.holder_pid())) + '\n';
        written_at = ::write(fd, pid.constData(), size_t(pid.size())) == pid.size() ? turns : 0;
        ::close(fd);
    });
    // An interval of 0 fires whenever the event loop comes round, so the turns count how often the
    // window was served.
    turning.start(0);

    QTest::mouseClick(part<QPushButton>("USB_Connect_Button"), Qt::LeftButton);
    // Checked straight after the click, before the event loop runs again: the box is not up yet,
    // and the disabled button shows that the question is under way.
    EXPECT_FALSE(asked->isVisible());
    EXPECT_FALSE(part<QPushButton>("USB_Connect_Button")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return asked->isVisible(); }, watchdog_ms));
    EXPECT_GE(written_at, 3);
    EXPECT_TRUE(part<QPushButton>("USB_Connect_Button")->isEnabled());
    EXPECT_TRUE(requests.isEmpty());
}

const QStringList checking_texts = {"Checking that the port is free...", "Checking that the port is free..."};

// Texts compared as one, so that a failure shows them.
std::string joined(const QStringList &texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// While the question whether another program holds the port runs (seconds
// on a busy server), the state line says so; it goes once the answer is in,
// to a connect or to the box that asks the user.
TEST_F(connect_dialog, the_state_line_says_the_port_is_checked_while_the_question_runs)
{
    free_terminal port;
    ASSERT_FALSE(port.path.isEmpty());
    auto *asked = dialog.findChild<QMessageBox *>(QStringLiteral("held_port_box"));
    ASSERT_NE(asked, nullptr);
    // An empty lock names no holder, so the connect goes ahead. A lock naming a live process leads
    // to the box: the state line is cleared and nothing is sent.
    const struct {
        const char *answer;
        QByteArray lock;
        QStringList after;
        int requests;
    } answers[] = {
        {"free", QByteArray(), {"Connecting...", "Connecting..."}, 1},
        // The lock names a live process other than this one: ctest, or the shell.
        {"held", QByteArray::number(qint64(getppid())) + '\n', {"", ""}, 0},
    };
    for (const auto &a : answers) {
        SCOPED_TRACE(a.answer);
        // Ends the connect that the "free" round left under way, so that the "held" round starts
        // from idle.
        dialog.device_disconnect();
        requests.clear();
        port_question_gate gate;
        ASSERT_TRUE(gate.hold(port.path));
        dialog.device_list_update({{"usb", port.path, da2011_reply}});
        QTest::mouseClick(part<QPushButton>("USB_Connect_Button"), Qt::LeftButton);
        // From here the check is known to be waiting at the gate, so the checking text cannot
        // vanish before it is compared.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return gate.asked(); }, watchdog_ms));
        EXPECT_EQ(joined(state_texts()), joined(checking_texts));
        EXPECT_FALSE(part<QPushButton>("USB_Connect_Button")->isEnabled());
        EXPECT_FALSE(inputs_enabled());

        ASSERT_TRUE(gate.release(a.lock));
        ASSERT_TRUE(QTest::qWaitFor([&]() { return state_texts() != checking_texts; }, watchdog_ms));
        EXPECT_EQ(joined(state_texts()), joined(a.after));
        EXPECT_EQ(asked->isVisible(), a.requests == 0);
        // For "held" this returns at once with the count still 0; for "free" it waits for the one
        // request.
        EXPECT_TRUE(requested(a.requests));
        asked->hide();
    }
}

// Two cards clicked 20 ms apart, while the first port is asked about: a
// request for another instrument is refused with a word and changes nothing
// the dialog shows, the same instrument asked for again is the connect
// under way, and a new list keeps the port asked about in view. Only the
// first connect goes out.
TEST_F(connect_dialog, a_request_for_another_instrument_while_a_connect_is_under_way_is_refused)
{
    free_terminal first;
    ASSERT_FALSE(first.path.isEmpty());
    port_question_gate gate;
    ASSERT_TRUE(gate.hold(first.path));
    const QString first_label = first.path + QStringLiteral(" -> DA2011");
    auto *devices = part<QComboBox>("USB_Device");
    dialog.device_list_update({{"usb", first.path, da2011_reply}, {"usb", "ttyACM74", da2011_reply}});
    EXPECT_TRUE(dialog.connect_request(0, first.path));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return gate.asked(); }, watchdog_ms));
    auto *busy = dialog.findChild<QMessageBox *>(QStringLiteral("connect_busy_box"));

    // The refusal names bare ports even when the request came as a label: "ttyACM74 -> DA2011" is
    // told as ttyACM74. The last row asks for the port under way by its label and is still
    // recognised as the same one, so it is taken without a word.
    const struct {
        const char *name;
        ushort link;
        QString address;
        bool taken;
        QString told;
    } seconds[] = {
        {"another port", 0, "ttyACM74 -> DA2011", false,
         QStringLiteral("The console is connecting to %1. Connect to ttyACM74 once that connect has ended.")
             .arg(first.path)},
        {"an address", 1, "127.0.0.1", false,
         QStringLiteral("The console is connecting to %1. Connect to 127.0.0.1 once that connect has ended.")
             .arg(first.path)},
        {"the same port", 0, first_label, true, QString()},
    };
    for (const auto &second : seconds) {
        SCOPED_TRACE(second.name);
        if (busy)
            busy->hide();
        QTest::qWait(20);
        EXPECT_EQ(dialog.connect_request(second.link, second.address), second.taken);
        EXPECT_EQ(devices->currentText().toStdString(), first_label.toStdString());
        // The refused Ethernet request must not switch the link type or the page, or the dialog
        // would show something other than the connect under way.
        EXPECT_EQ(dialog.current_link_type(), 0);
        EXPECT_FALSE(part<QWidget>("USB_Connect_Widget")->isHidden());
        EXPECT_EQ(joined(state_texts()), joined(checking_texts));
        ASSERT_NE(busy, nullptr);
        EXPECT_EQ(busy->isVisible(), !second.taken);
        if (!second.taken) {
            EXPECT_EQ(busy->windowTitle(), "Connection in progress");
            EXPECT_EQ(busy->text().toStdString(), second.told.toStdString());
        }
    }
    // The order is reversed, so the port under way moves from entry 0 to entry 1. Keeping the
    // index, or falling back to the first entry, would show ttyACM74 instead.
    dialog.device_list_update({{"usb", "ttyACM74", da2011_reply}, {"usb", first.path, da2011_reply}});
    EXPECT_EQ(devices->currentText().toStdString(), first_label.toStdString());
    EXPECT_TRUE(requests.isEmpty());

    ASSERT_TRUE(gate.release());
    ASSERT_TRUE(requested(1));
    // One request in all: the repeated request for the same port joined the connect under way and
    // did not add a second.
    EXPECT_EQ(requests.at(0).at(0).toString(), first.path);
    EXPECT_EQ(requests.at(0).at(1).value<uchar>(), 0);
    EXPECT_EQ(joined(state_texts()), "Connecting... | Connecting...");

    // Until the final result the connect is under way; after it a request is taken.
    busy->hide();
    // The check has ended and the request is out, but the link has not given its final result, so
    // another instrument is still refused.
    EXPECT_FALSE(dialog.connect_request(1, "127.0.0.1"));
    EXPECT_TRUE(busy->isVisible());
    // A final result ends the connect even when it is a failure, here with an empty reply; the
    // next request is then accepted.
    dialog.connect_process(101, QString());
    EXPECT_TRUE(dialog.connect_request(1, "127.0.0.1"));
    ASSERT_TRUE(requested(2));
    EXPECT_EQ(requests.at(1).at(0).toString(), "127.0.0.1");
}

// The user disconnects while the port of a first card is checked and clicks
// a second card before that check has ended: the checks run one at a time,
// the first one's answer sends nothing, and the one connect that goes out
// is the second card's.
TEST_F(connect_dialog, a_second_card_after_a_disconnect_during_a_port_check_is_the_only_connect)
{
    // With another port, the address sent tells the two connects apart. With the same port it
    // cannot, and the count of exactly one request shows that the abandoned check sent nothing.
    const struct {
        const char *name;
        bool same_port;
    } seconds[] = {{"another port", false}, {"the same port", true}};
    for (const auto &second : seconds) {
        SCOPED_TRACE(second.name);
        free_terminal first;
        free_terminal other;
        ASSERT_FALSE(first.path.isEmpty() || other.path.isEmpty());
        const QString second_port = second.same_port ? first.path : other.path;
        requests.clear();
        port_question_gate gate;
        ASSERT_TRUE(gate.hold(first.path));
        EXPECT_TRUE(dialog.connect_request(0, first.path));
        ASSERT_TRUE(QTest::qWaitFor([&]() { return gate.asked(); }, watchdog_ms));
        // Gives up the first connect while its check is still held at the gate. The next request
        // is therefore taken up rather than refused as a second instrument.
        dialog.device_disconnect();
        EXPECT_TRUE(dialog.connect_request(0, second_port));
        EXPECT_EQ(joined(state_texts()), joined(checking_texts));

        // Lets the abandoned check finish. Its answer must be dropped, and the second card's own
        // check then leads to the request awaited below.
        ASSERT_TRUE(gate.release());
        ASSERT_TRUE(requested(1));
        EXPECT_EQ(requests.at(0).at(0).toString(), second_port);
        // Back to idle, so the next round's first request is not refused because of this round's
        // connect.
        dialog.device_disconnect();
    }
}

} // namespace
