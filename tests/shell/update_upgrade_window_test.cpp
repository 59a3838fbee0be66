// The firmware-update dialog on its own: the image it reads, what Start,
// Cancel and Done send, the looks of each burn report and when it may close.

#include "shell/update_upgrade_window.h"

#include "link/communication_app.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Holds one top-level dialog, three spies on the signals it sends, and helpers that reach its
// widgets by object name, so renaming a widget in the dialog breaks them. The dialog deletes
// itself after some closings, which is why it sits in a QPointer. The tests run no event loop of
// their own, so wherever a deletion matters they deliver the DeferredDelete events by hand.
class firmware_dialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body but still run TearDown(),
        // which copes with spies and a dialog that were not created.
        ASSERT_TRUE(files.isValid());
        dialog = new update_upgrade_window(nullptr);
        dialog->show();
        starts = std::make_unique<QSignalSpy>(dialog.data(), &update_upgrade_window::update_data_start_signal_send);
        stops = std::make_unique<QSignalSpy>(dialog.data(), &update_upgrade_window::update_data_stop_signal_send);
        dones = std::make_unique<QSignalSpy>(dialog.data(), &update_upgrade_window::update_data_done_signal_send);
    }

    void TearDown() override
    {
        starts.reset();
        stops.reset();
        dones.reset();
        // If the dialog has already deleted itself, data() is null and the delete does nothing.
        delete dialog.data();
    }

    // The file is closed by its destructor on return, so the content is on disk before the dialog
    // reads it. The opening is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    QString write_file(const char *name, const QByteArray &content)
    {
        const QString path = files.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Picks the file in the dialog that Browse opens.
    void browse(const QString &path)
    {
        // The click has to return with the chooser still open, as the next line looks it up; a
        // chooser run with exec() would block here.
        button("bin_browse_button")->click();
        auto *chooser = dialog->findChild<QFileDialog *>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), "Open BIN File");
        EXPECT_EQ(chooser->nameFilters(), QStringList({"BIN File (*.bin)"}));
        chooser->selectFile(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(chooser, "accept");
        // Removes a closed chooser that waits for deletion; otherwise the next findChild() could
        // return the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The text of the warning box on screen, which is then closed.
    QString take_warning()
    {
        auto *box = dialog->findChild<QMessageBox *>();
        // With no box on screen the result is a null string, which compares equal to "", so a test
        // can also use this to show that there was no warning.
        if (!box || !box->isVisible())
            return QString();
        const QString text = box->windowTitle() + " | " + box->text();
        box->close();
        // Deletes the closed box now, so the next call finds a new warning and not this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return text;
    }

    // Null when no child has that name; callers use the result unchecked.
    QPushButton *button(const char *name) const { return dialog->findChild<QPushButton *>(QString::fromLatin1(name)); }
    QLabel *label(const char *name) const { return dialog->findChild<QLabel *>(QString::fromLatin1(name)); }
    QProgressBar *bar() const
    {
        return dialog->findChild<QProgressBar *>(QStringLiteral("update_upgrade_progress_bar"));
    }
    QString path_shown() const { return dialog->findChild<QLineEdit *>(QStringLiteral("bin_file_edit"))->text(); }
    QString start_text() const { return button("update_upgrade_start_button")->text(); }

    QTemporaryDir files;
    // Turns null when the dialog deletes itself, which some tests check.
    QPointer<update_upgrade_window> dialog;
    std::unique_ptr<QSignalSpy> starts;
    std::unique_ptr<QSignalSpy> stops;
    std::unique_ptr<QSignalSpy> dones;
};

TEST_F(firmware_dialog, new_dialog_shows_the_identity_it_is_given_as_plain_text)
{
    EXPECT_EQ(bar()->text(), "0.00%");
    EXPECT_FALSE(label("update_upgrade_status_label")->isVisible());
    EXPECT_FALSE(label("update_upgrade_tips_label")->isVisible());
    EXPECT_EQ(start_text(), "Start");
    EXPECT_EQ(path_shown(), "");
    EXPECT_EQ(dialog->windowTitle(), "Update Firmware");

    // The version carries markup on purpose: a label that guessed its format would show a bold
    // 2.3.1 and drop the tags, whereas here the text has to appear as it was received.
    dialog->set_device_information(QStringLiteral("<b>2.3.1</b>"), QStringLiteral("DA20110001"));
    EXPECT_EQ(label("version_value_label")->text(), "<b>2.3.1</b>");
    EXPECT_EQ(label("version_value_label")->textFormat(), Qt::PlainText);
    EXPECT_EQ(label("instrument_serial_number_value_label")->text(), "DA20110001");
    EXPECT_EQ(label("instrument_serial_number_value_label")->textFormat(), Qt::PlainText);
}

TEST_F(firmware_dialog, start_without_an_image_warns_and_sends_nothing)
{
    button("update_upgrade_start_button")->click();
    EXPECT_EQ(take_warning(), "BIN File State | Please Open The Bin File That Will Be Burned!    ");
    // The spy would hold one entry for each start sent, so zero shows that the warning took the
    // place of the burn.
    EXPECT_EQ(starts->size(), 0);
    EXPECT_EQ(dialog->upgrade_state(), update_upgrade_window::state_idle);
}

TEST_F(firmware_dialog, a_burn_runs_to_done_and_the_dialog_stays_open_while_it_runs)
{
    const QByteArray image(5000, '\x5a');
    browse(write_file("image.bin", image));
    EXPECT_EQ(path_shown(), files.filePath("image.bin"));
    button("update_upgrade_start_button")->click();
    ASSERT_EQ(starts->size(), 1);
    // The signal's first argument is the whole file content, not a path or a first block.
    EXPECT_EQ(starts->at(0).at(0).toByteArray(), image);
    EXPECT_EQ(start_text(), "Cancel");
    EXPECT_TRUE(label("update_upgrade_status_label")->isVisible());
    EXPECT_EQ(label("update_upgrade_tips_label")->text(), "Do Not Disconnect");
    EXPECT_FALSE(button("bin_browse_button")->isEnabled());

    // Neither the close box nor Escape ends a running burn.
    EXPECT_FALSE(dialog->close());
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Were a deletion scheduled by the close or by Escape, it would take effect here and the next
    // check would find the dialog gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());

    // The argument is a count of bytes, and the result tells whether the whole image is through:
    // 3072 of 5000 gives 61.44% and false, 5000 of 5000 gives 100.00% and true.
    EXPECT_FALSE(dialog->set_upgrade_progress(3072));
    EXPECT_EQ(bar()->text(), "61.44%");
    EXPECT_TRUE(dialog->set_upgrade_progress(5000));
    EXPECT_EQ(bar()->text(), "100.00%");
    dialog->set_upgrade_status(update_upgrade_window::status_finished);
    EXPECT_EQ(label("update_upgrade_tips_label")->text(), "Burn Finish,Please click Done to reset the Instrument");
    EXPECT_EQ(start_text(), "Done");
    EXPECT_FALSE(label("update_upgrade_status_label")->isVisible());

    // One button serves as Start, Cancel and Done, depending on the dialog's state. At this point
    // it is Done: it sends the done signal without a stop and closes the dialog.
    button("update_upgrade_start_button")->click();
    EXPECT_EQ(dones->size(), 1);
    EXPECT_EQ(stops->size(), 0);
    // The dialog's own deletion is deferred, so it has to be delivered before the null check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(firmware_dialog, cancel_sends_one_stop_and_start_sends_the_whole_image_again)
{
    const QByteArray image(1200, '\x11');
    browse(write_file("image.bin", image));
    button("update_upgrade_start_button")->click();
    dialog->set_upgrade_progress(0);
    // The second click on the same button is Cancel, because the burn is running.
    button("update_upgrade_start_button")->click();
    EXPECT_EQ(stops->size(), 1);
    EXPECT_EQ(label("update_upgrade_tips_label")->text(), "The Burn Has Been Cancelled");
    EXPECT_EQ(start_text(), "Start");
    EXPECT_TRUE(button("bin_browse_button")->isEnabled());
    EXPECT_EQ(dialog->upgrade_state(), update_upgrade_window::state_cancelled);

    // No file is chosen again: the cancelled burn has to leave the image in place, and the new
    // start sends all 1200 bytes from the beginning.
    button("update_upgrade_start_button")->click();
    ASSERT_EQ(starts->size(), 2);
    EXPECT_EQ(starts->at(1).at(0).toByteArray(), image);
    // Still the one stop from the cancel; starting again adds none.
    EXPECT_EQ(stops->size(), 1);
}

// The instrument reported a failed flash write or an overload: the burn is
// over, the link is told once to end it, and the user may close or retry.
TEST_F(firmware_dialog, failure_report_ends_the_burn_once)
{
    const QByteArray image(4000, '\x22');
    browse(write_file("image.bin", image));
    button("update_upgrade_start_button")->click();
    dialog->set_upgrade_status(update_upgrade_window::status_failed);
    // The repeated report finds the burn already over, so it must not send a second stop.
    dialog->set_upgrade_status(update_upgrade_window::status_failed);
    EXPECT_EQ(stops->size(), 1);
    EXPECT_EQ(dialog->upgrade_state(), update_upgrade_window::state_failed);
    EXPECT_EQ(label("update_upgrade_tips_label")->text(), "The Burn Has Failed");
    EXPECT_EQ(start_text(), "Start");
    EXPECT_TRUE(button("bin_browse_button")->isEnabled());

    button("update_upgrade_start_button")->click();
    ASSERT_EQ(starts->size(), 2);
    EXPECT_EQ(starts->at(1).at(0).toByteArray(), image);
    dialog->set_upgrade_status(update_upgrade_window::status_failed);
    // The stop is sent once per burn, not once per dialog: the first burn gave 1, the retry makes
    // it 2.
    EXPECT_EQ(stops->size(), 2);
    // Only a running burn holds the dialog open, so a failed one lets it close.
    EXPECT_TRUE(dialog->close());
}

// The link took no start, or lost the instrument during the burn: the
// dialog says so, may close, and Start burns the whole image again. Outside
// a burn these reports change nothing.
TEST_F(firmware_dialog, a_burn_that_never_started_or_lost_its_instrument_leaves_a_closable_dialog)
{
    const struct {
        update_upgrade_window::upgrade_status_t status;
        const char *tips;
    } cases[] = {
        {update_upgrade_window::status_refused_no_link, "The Burn Did Not Start: No Instrument Connected"},
        {update_upgrade_window::status_refused_busy,
         "The Burn Did Not Start: The Instrument Is Busy"},
        {update_upgrade_window::status_disconnected, "The Burn Stopped: The Instrument Was Disconnected"},
    };
    const QByteArray image(3000, '\x44');
    browse(write_file("image.bin", image));
    // The cases share one dialog, so the second and third also show that Start works again after
    // the outcome before them.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tips);
        // The spy keeps its entries over the cases, so the expected count is relative: 0 to 1,
        // then 1 to 2, then 2 to 3.
        const int started = starts->size();
        button("update_upgrade_start_button")->click();
        ASSERT_EQ(starts->size(), started + 1);
        dialog->set_upgrade_status(c.status);
        EXPECT_NE(dialog->upgrade_state(), update_upgrade_window::state_burning);
        EXPECT_EQ(label("update_upgrade_tips_label")->text(), c.tips);
        EXPECT_EQ(start_text(), "Start");
        EXPECT_FALSE(label("update_upgrade_status_label")->isVisible());
        EXPECT_TRUE(button("bin_browse_button")->isEnabled());
        // In contrast to a failure reported by the instrument, these reports come from the link
        // itself, so there is nothing to tell it to stop.
        EXPECT_EQ(stops->size(), 0);
        // Sent again with no burn running, the same report must not cause a stop either.
        dialog->set_upgrade_status(c.status);
        EXPECT_EQ(stops->size(), 0);
    }
    button("update_upgrade_start_button")->click();
    // The fourth start still carries the full 3000 bytes, so none of the three reports dropped the
    // image.
    EXPECT_EQ(starts->last().at(0).toByteArray(), image);
    dialog->set_upgrade_status(update_upgrade_window::status_refused_busy);
    EXPECT_TRUE(dialog->close());
}

// A start that does not burn shows an empty bar at "0.00%", never the
// percentage of the burn before.
TEST_F(firmware_dialog, a_start_that_does_not_burn_shows_the_bar_and_its_text_reset)
{
    const QString good = write_file("good.bin", QByteArray(5000, '\x55'));
    const QString empty = write_file("empty.bin", QByteArray());
    // Each case is a way for a start to come to nothing; the loop first leaves a percentage on the
    // bar and then runs it.
    const struct {
        const char *name;
        std::function<void()> start;
    } cases[] = {
        {"refused by the link",
         [&] {
             button("update_upgrade_start_button")->click();
             dialog->set_upgrade_status(update_upgrade_window::status_refused_busy);
         }},
        {"no image",
         [&] {
             browse(empty);
             // Choosing the empty file already raises a warning. It is taken here so that the one
             // from the Start below is not mixed up with it.
             take_warning();
             button("update_upgrade_start_button")->click();
             take_warning();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        browse(good);
        button("update_upgrade_start_button")->click();
        // 3072 of 5000 bytes puts 61.44% on the bar, a value that would stand out if it were left
        // over.
        dialog->set_upgrade_progress(3072);
        ASSERT_EQ(bar()->text(), "61.44%");
        button("update_upgrade_start_button")->click(); // Cancel
        c.start();
        // The value and the text are checked apart, since the text has its own two-decimal format
        // and could stay behind when the value is reset.
        EXPECT_EQ(bar()->value(), 0);
        EXPECT_EQ(bar()->text(), "0.00%");
        EXPECT_EQ(start_text(), "Start");
    }
}

// After an image that cannot be burned, Start must not burn the image chosen
// before it: the path, the image and its size all go.
TEST_F(firmware_dialog, unusable_file_after_a_good_one_leaves_no_image)
{
    const QString good = write_file("good.bin", QByteArray(2000, '\x33'));
    const QString empty = write_file("empty.bin", QByteArray());
    const QString too_large = files.filePath("large.bin");
    {
        QFile file(too_large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit, made by setting the file's length so that no such content has
        // to be written. The cast makes the sum 64 bits wide whatever the type of the constant.
        ASSERT_TRUE(file.resize(qint64(communication_app::burn_image_max_bytes) + 1));
    }
    // Title and text in the form take_warning() returns: "Error", then "The file is empty or could
    // not be read!". fromUtf8 decodes the literal's bytes, and both an empty and a missing file
    // give this same message.
    const QString read_error = QString::fromUtf8("错误 | 文件内容为空或读取失败！");
    const struct {
        const char *name;
        QString path;
        QString warning;
    } cases[] = {
        {"empty file", empty, read_error},
        {"missing file", files.filePath("gone.bin"), read_error},
        {"larger than the transfer takes", too_large,
         "BIN File State | The Bin File Is Larger Than 64 MiB And Cannot Be Burned!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Loads a usable image first in each round, so that the Start below would have something
        // to send if the bad choice failed to clear it.
        browse(good);
        EXPECT_EQ(take_warning(), "");
        browse(c.path);
        EXPECT_EQ(take_warning(), c.warning);
        EXPECT_EQ(path_shown(), "");
        button("update_upgrade_start_button")->click();
        EXPECT_EQ(take_warning(), "BIN File State | Please Open The Bin File That Will Be Burned!    ");
        // Holds over all rounds, as no start is ever sent in this test.
        EXPECT_EQ(starts->size(), 0);
    }
}

TEST_F(firmware_dialog, a_cancelled_file_choice_changes_nothing)
{
    const QString good = write_file("good.bin", QByteArray(700, '\x44'));
    browse(good);
    // Opened by hand and not through browse(), which would accept the choice.
    button("bin_browse_button")->click();
    auto *chooser = dialog->findChild<QFileDialog *>();
    ASSERT_NE(chooser, nullptr);
    chooser->reject();
    EXPECT_EQ(path_shown(), good);
    button("update_upgrade_start_button")->click();
    // The earlier image is still loaded: Start sends it without a new choice.
    EXPECT_EQ(starts->size(), 1);
}

} // namespace
