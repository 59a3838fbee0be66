// User presets against the settings database of this test run: the listed
// users, the name dialog, the save, load and delete paths, and what the
// start-up wiring hands each tool window.

#include "shell/config_save_load.h"
#include "shell/device_information_app.h"
#include "shell/display_application_manager.h"
#include "shell/input_dialog.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"

#include "model/device_state_store.h"
#include "model/sqlite.h"
#include "tests/common/hang_watchdog.h"
#include "tests/common/text_fit_walker.h"
#include "tests/shell/loopback_link.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Upper limit for the waits in the wiring test, not a fixed delay: QTest::qWaitFor returns as soon
// as its condition holds, so a passing run does not spend this time.
constexpr int reload_wait_ms = watchdog_ms;

const QString preset = QStringLiteral("p1");

// A page of the lock-in window saved under `user`, as the window saves it.
void save_page_of(const QString &user)
{
    // The page is what puts the user on the family's list: SetUp stores nothing else for the
    // preset, yet the panel must show it. A failed ASSERT_TRUE leaves only this helper; the
    // calling test records the failure and runs on.
    ASSERT_TRUE(sqlite_instance()->config_page_save(QStringLiteral("DA2011"), QStringLiteral("0"),
                                                     QStringLiteral("lock_in"), QStringLiteral("demodulator"), user,
                                                     {{QStringLiteral("phase"), QStringLiteral("12.5")}}));
}

void set_model(const QString &model)
{
    // The store is shared by the whole test program, so a model set here stays in force until
    // another call replaces it. The panel takes up a change at its next show, not at once.
    device_state_store().set_device_string(model, 0);
}

QStringList stored_users()
{
    // Asks the database for a fixed family, whatever model is set at the moment, so the cleanup
    // still finds the DA2011 users after a test has switched to "No Instrument".
    return sqlite_instance()->user_list(QStringLiteral("DA2011"));
}

// Gives each test a shown device app with one preset in the database. Tests act on the panel's
// widgets and compare three results: the panel's own list, the stored users and the records the
// app sends.
class user_presets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The model and the page come before the app is shown, because the panel takes its users
        // from the database for the family in force at that time.
        set_model(QStringLiteral("DA2011"));
        save_page_of(preset);
        app = std::make_unique<device_information_app>(nullptr);
        // The show puts a new panel in place while the earlier one is still a child of the app.
        // Without the flush that follows, findChild in panel() could return the outgoing one.
        app->show();
        // The panel built before the show goes on the next event-loop pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void TearDown() override
    {
        // Removes whatever users a test left behind, not just the preset, since the database
        // outlives the fixture. The loop runs over a returned list, so deleting rows does not
        // disturb it. GoogleTest also runs this after a failed assertion in the test body.
        for (const QString &user : stored_users()) {
            if (!config_save_load::built_in_users().contains(user))
                sqlite_instance()->user_delete(QStringLiteral("DA2011"), user);
        }
        set_model(QStringLiteral("No Instrument"));
    }

    // Looked up again at each call because a show replaces the panel; a pointer kept across hide
    // and show would refer to the old one.
    config_save_load *panel() const { return app->findChild<config_save_load *>(); }
    QPushButton *button(const char *name) const { return panel()->findChild<QPushButton *>(QString::fromLatin1(name)); }

    void select(const QString &user)
    {
        auto *view = panel()->findChild<QListView *>(QStringLiteral("save_load_list_view"));
        // The position in listed_users() serves as the row in the view's model, so both must keep
        // the same order. An unlisted name gives -1 and ends this helper with a failure, leaving
        // the earlier selection as it was.
        const int row = panel()->listed_users().indexOf(user);
        ASSERT_GE(row, 0) << user.toStdString();
        view->setCurrentIndex(view->model()->index(row, 0));
    }

    input_dialog *open_name_dialog()
    {
        // The click returns while the dialog is still open, which lets the test type into it. The
        // result is null if no dialog was opened, so callers check it first.
        button("save_button")->click();
        return app->findChild<input_dialog *>();
    }

    // The records the device app sent, as (kind, user) lists.
    QList<app_event_list> sent(const QSignalSpy &spy) const
    {
        // One inner list per record keeps the grouping: two records with one event each give {{a},
        // {b}}, while one record with both gives {{a, b}}. The tests can therefore tell one signal
        // from two.
        QList<app_event_list> lists;
        for (const QList<QVariant> &arguments : spy) {
            const auto record = arguments.at(0).value<app_config_signal_info_t>();
            EXPECT_EQ(record.type, 5);
            lists.append(record.events);
        }
        return lists;
    }

    std::unique_ptr<device_information_app> app;
};

TEST_F(user_presets, panel_lists_the_family_users_but_not_last)
{
    const QStringList listed = panel()->listed_users();
    // The odd spelling is the name under which the factory pages are stored; a corrected spelling
    // here would look for a different user.
    EXPECT_TRUE(listed.contains("defalut"));
    EXPECT_TRUE(listed.contains(preset));
    EXPECT_FALSE(listed.contains("last"));
    // Equality covers the order as well, and it requires user_list itself to leave "last" out,
    // since the panel's list must not hold it.
    EXPECT_EQ(listed, stored_users());
}

TEST_F(user_presets, save_asks_a_name_lists_it_and_sends_one_save_event)
{
    // A spy records only what is emitted after it is made, so it has to exist before the dialog is
    // confirmed.
    QSignalSpy records(app.get(), &device_information_app::app_event_signal_send);
    input_dialog *dialog = open_name_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Input User Name");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);

    // The raw pointer dangles once the deferred delete has run; QPointer turns null instead, which
    // is how the test sees that a confirmed dialog is destroyed and not merely hidden.
    QPointer<input_dialog> watched = dialog;
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("content_text_edit"));
    QTest::keyClicks(edit, QStringLiteral("p2"));
    QTest::keyClick(edit, Qt::Key_Return);

    // Checked straight after the key press: the name is appended to the panel's list at once. The
    // fixture opens no tool window that could store pages for it, so the database is not
    // consulted.
    EXPECT_EQ(panel()->listed_users().last(), "p2");
    EXPECT_EQ(sent(records), QList<app_event_list>({{{app_event_config_save, "p2"}}}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

// "defalut" holds the factory pages and "last" what each window saved at its
// close: a preset must overwrite neither, and a preset needs a name. A line
// break inside a name would be stored with it and list the preset on two
// lines: a control character (or a line or paragraph separator) is refused
// too. Beside the greyed Confirm the dialog says why; nothing is sent or
// listed.
TEST_F(user_presets, name_dialog_refuses_empty_built_in_and_control_character_names)
{
    QSignalSpy records(app.get(), &device_information_app::app_event_signal_send);
    const QStringList before = panel()->listed_users();
    input_dialog *dialog = open_name_dialog();
    ASSERT_NE(dialog, nullptr);
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("content_text_edit"));
    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("confirm_button"));
    auto *reason = dialog->findChild<QLabel *>(QStringLiteral("reason_label"));
    ASSERT_NE(reason, nullptr);
    const QString control = QStringLiteral("No control characters");
    // Trimming comes before the other checks: "last " becomes "last" and is reserved, and
    // "\np7\t\n" becomes "p7" and passes, but "p\n7" keeps its inner break and is refused.
    // Reserved names are matched with case, so "Defalut" passes. The empty name is refused without
    // a reason text.
    const struct {
        QString name;
        bool accepted;
        QString reason;
    } cases[] = {
        {"", false, ""},
        {"   ", false, "Name is blank"},
        {"defalut", false, "\"defalut\" is reserved"},
        {"last", false, "\"last\" is reserved"},
        {"Defalut", true, ""},
        // Blanks at either end are not part of a name.
        {"last ", false, "\"last\" is reserved"},
        {" defalut\t", false, "\"defalut\" is reserved"},
        {" p4", true, ""},
        {"\np7\t\n", true, ""},
        {"p\n7", false, control},
        {"p\r\n7", false, control},
        {"p\t7", false, control},
        {"p7\x1b[0m", false, control},
        {QStringLiteral("p") + QChar(0) + "7", false, control},
        {"p\x7f" "7", false, control},
        {QStringLiteral("p") + QChar(0x85) + "7", false, control},
        {QStringLiteral("p") + QChar(0x2028) + "7", false, control},
        {QStringLiteral("p") + QChar(0x2029) + "7", false, control},
    };
    for (const auto &c : cases) {
        // Percent encoding keeps control characters readable in a failure message: "p\n7" is shown
        // as "p%0A7", and an embedded null character cannot cut the text short.
        SCOPED_TRACE(c.name.toUtf8().toPercentEncoding().toStdString());
        edit->setText(c.name);
        EXPECT_EQ(confirm->isEnabled(), c.accepted);
        EXPECT_EQ(reason->text(), c.reason);
        // isVisibleTo asks about the label's own state inside the dialog. It must be hidden both
        // for an accepted name and for the empty one, which has no reason to show.
        EXPECT_EQ(reason->isVisibleTo(dialog), !c.accepted && !c.reason.isEmpty());
        // clipped_texts gives an empty string when nothing is cut, so each reason has to fit the
        // dialog, the longest included.
        EXPECT_EQ(clipped_texts(dialog), QString());
    }
    for (const char *refused : {"", "  ", "defalut", "last", " last ", "p\n7", "p\t7"}) {
        edit->setText(QString::fromLatin1(refused));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::mouseClick(confirm, Qt::LeftButton);
        // A disabled button ignores the mouse, so the click above proves only the greyed state.
        // Calling the slot directly requires the confirm handler to check the name itself; the
        // Return key is a third way in.
        QMetaObject::invokeMethod(dialog, "on_confirm_button_clicked");
        EXPECT_TRUE(dialog->isVisible()) << refused;
    }
    EXPECT_EQ(records.size(), 0);
    EXPECT_EQ(panel()->listed_users(), before);
    dialog->close();
}

// A name is saved and listed without the blanks typed around it.
TEST_F(user_presets, a_name_is_saved_without_blanks_at_either_end)
{
    QSignalSpy records(app.get(), &device_information_app::app_event_signal_send);
    input_dialog *dialog = open_name_dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("content_text_edit"))->setText(QStringLiteral("  p6 "));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirm_button")), Qt::LeftButton);
    EXPECT_EQ(panel()->listed_users().last(), "p6");
    // The record must carry the trimmed name too, otherwise the windows would store pages under "
    // p6 " while the panel lists "p6".
    EXPECT_EQ(sent(records), QList<app_event_list>({{{app_event_config_save, "p6"}}}));
}

// The windows overwrite the pages of a name saved again; the list keeps it once.
TEST_F(user_presets, a_name_saved_again_is_listed_once)
{
    QSignalSpy records(app.get(), &device_information_app::app_event_signal_send);
    // Covers both ways a name can already be listed: the preset came from the database when the
    // panel was built, and the first "p5" was added by a save in this session.
    for (const QString &name : {preset, QStringLiteral("p5"), QStringLiteral("p5")}) {
        input_dialog *dialog = open_name_dialog();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit *>(QStringLiteral("content_text_edit"))->setText(name);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirm_button")), Qt::LeftButton);
    }
    EXPECT_EQ(panel()->listed_users().count(preset), 1);
    EXPECT_EQ(panel()->listed_users().count("p5"), 1);
    EXPECT_EQ(panel()->listed_users().last(), "p5");
    // A repeated name leaves the list unchanged but still sends its record, because the windows
    // have new settings to store under it.
    EXPECT_EQ(records.size(), 3);
}

TEST_F(user_presets, cancel_sends_nothing_and_lists_nothing)
{
    QSignalSpy records(app.get(), &device_information_app::app_event_signal_send);
    const QStringList before = panel()->listed_users();
    input_dialog *dialog = open_name_dialog();
    ASSERT_NE(dialog, nullptr);
    // A name that Confirm would accept, so that Cancel alone explains why nothing is sent or
    // listed.
    dialog->findChild<QLineEdit *>(QStringLiteral("content_text_edit"))->setText(QStringLiteral("p3"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancel_button")), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(records.size(), 0);
    EXPECT_EQ(panel()->listed_users(), before);
}

TEST_F(user_presets, load_sends_the_selected_user_and_nothing_without_a_selection)
{
    QSignalSpy records(app.get(), &device_information_app::app_event_signal_send);
    // Nothing has been selected since the show, so this click must have no effect.
    button("load_button")->click();
    EXPECT_EQ(records.size(), 0);

    select(QStringLiteral("defalut"));
    button("load_button")->click();
    select(preset);
    button("load_button")->click();
    // A built-in user may be loaded although it can be neither saved over nor deleted. Each click
    // sends a record of its own, in click order.
    EXPECT_EQ(sent(records), QList<app_event_list>({{{app_event_config_load, "defalut"}},
                                                    {{app_event_config_load, preset}}}));
}

TEST_F(user_presets, delete_removes_a_preset_and_its_pages_but_never_a_built_in_user)
{
    QSignalSpy records(app.get(), &device_information_app::app_event_signal_send);
    select(preset);
    button("delete_button")->click();
    EXPECT_FALSE(panel()->listed_users().contains(preset));
    EXPECT_FALSE(stored_users().contains(preset));
    EXPECT_TRUE(sqlite_instance()
                    ->page_load(QStringLiteral("DA2011"), QStringLiteral("0"), QStringLiteral("lock_in"),
                                QStringLiteral("demodulator"), preset)
                    .isEmpty());

    // Read before the delete is tried, so the later comparison also catches changed or lost
    // values, which a check of the user name alone would miss.
    const QMap<QString, QString> factory_page = sqlite_instance()->page_load(
        QStringLiteral("DA2011"), QStringLiteral("0"), QStringLiteral("lock_in"), QStringLiteral("demodulator"),
        QStringLiteral("defalut"));
    // The preset's removal may have shifted the rows; select() finds the row again by name, so no
    // old row number is used.
    select(QStringLiteral("defalut"));
    button("delete_button")->click();
    EXPECT_TRUE(panel()->listed_users().contains("defalut"));
    EXPECT_TRUE(stored_users().contains("defalut"));
    EXPECT_EQ(sqlite_instance()->page_load(QStringLiteral("DA2011"), QStringLiteral("0"), QStringLiteral("lock_in"),
                                           QStringLiteral("demodulator"), QStringLiteral("defalut")),
              factory_page);
    // Deleting tells no window.
    EXPECT_EQ(records.size(), 0);
}

TEST_F(user_presets, no_family_lists_nothing_yet_save_still_asks)
{
    set_model(QStringLiteral("No Instrument"));
    // The app is already on screen, so it has to be hidden first for the next show to rebuild the
    // panel for the new model.
    app->hide();
    app->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel()->listed_users().isEmpty());
    input_dialog *dialog = open_name_dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->close();
}

// The windows with settings pages in the order the wiring hands them the
// device window's records; each is observed where its app passes page
// events to its window (apps still standing in for a tool have no such
// signal and are skipped).
const display_application_manager::window_slot page_windows[] = {
    display_application_manager::lock_in_slot, display_application_manager::pid_slot,
    display_application_manager::aux_slot,     display_application_manager::sweeper_slot,
    display_application_manager::oscilloscope_slot, display_application_manager::fft_slot,
    display_application_manager::spectrum_slot, display_application_manager::modulation_slot,
};
// Tool-window index of each of them for open_function_window.
const uint page_window_indexes[] = {1, 4, 9, 5, 6, 7, 8, 10};

std::unique_ptr<QSignalSpy> page_event_spy(QWidget *app)
{
    // Qt stores signatures in normalized form and indexOfSignal compares text exactly, so a
    // difference in spacing alone would make an existing signal look absent.
    const QByteArray signal = QMetaObject::normalizedSignature(
        "to_manager_event_signal(QList<QPair<app_event_type_t,QString>>)");
    if (app->metaObject()->indexOfSignal(signal) < 0)
        return nullptr;
    // The leading "2" is the code the SIGNAL() macro puts before a signature, which QSignalSpy's
    // string constructor expects. The string form is used because the apps are reached here as
    // plain QWidget pointers.
    return std::make_unique<QSignalSpy>(app, QByteArray("2" + signal).constData());
}

bool spied_event(const QSignalSpy &spy, app_event_type_t kind, const QString &user)
{
    // Searches everything since the spy was made, and the spies are not cleared between steps. The
    // wiring test therefore saves under "p9" and loads the preset, so that neither step can be
    // satisfied by the other's event.
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.at(0).value<app_event_list>().contains({kind, user}))
            return true;
    }
    return false;
}

// Runs without the fixture because it needs the whole main window, so it sets the model, stores
// the preset and removes it again itself.
TEST(user_presets_wiring, save_and_load_reach_every_window_with_pages_and_a_load_reopens_two_windows)
{
    // Done before the main window exists, so that nothing it starts can use the link first.
    keep_link_on_loopback();
    set_model(QStringLiteral("DA2011"));
    save_page_of(preset);
    main_window window;
    window.show();
    // The tool-window area, where docked windows are shown.
    window.findChild<QStackedWidget *>(QStringLiteral("function_work_space_windows_widget"))
        ->setCurrentIndex(main_window::tool_window_page);
    system_initializations *init = window.initializations();
    display_application_manager *area = init->display_manager();
    auto *upper = window.findChild<QTabWidget *>(QStringLiteral("top_multiple_work_space_tab_widget"));
    auto *lower = window.findChild<QTabWidget *>(QStringLiteral("bottom_multiple_work_space_tab_widget"));

    // Entry i belongs to page_windows[i] and page_window_indexes[i]; for example, i = 1 is
    // pid_slot, opened with index 4. Windows without the signal keep a null entry, since dropping
    // it would shift all later ones.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    int observed = 0;
    // The windows are opened before the spies are made because page_event_spy dereferences the
    // table entry and attaches to that very object.
    for (uint index : page_window_indexes)
        area->open_function_window(index);
    for (auto slot : page_windows) {
        spies.push_back(page_event_spy(init->window_table()[slot]));
        observed += spies.back() != nullptr;
    }
    // Without this, a run in which no app had the signal would skip all the checks below and still
    // pass.
    ASSERT_GE(observed, 1);
    area->open_function_window(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *device = qobject_cast<device_information_app *>(init->window_table()[display_application_manager::device_slot].data());
    ASSERT_NE(device, nullptr);
    auto *panel = device->findChild<config_save_load *>();
    ASSERT_TRUE(panel && panel->listed_users().contains(preset));

    // Save: each window saves on its next tick.
    panel->findChild<QPushButton *>(QStringLiteral("save_button"))->click();
    auto *dialog = window.findChild<input_dialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("content_text_edit"))->setText(QStringLiteral("p9"));
    dialog->findChild<QPushButton *>(QStringLiteral("confirm_button"))->click();
    for (std::size_t i = 0; i < spies.size(); ++i) {
        if (spies[i]) {
            // The waits run one after another, but the event loop serves all windows during each
            // of them, so a window that has already saved passes at once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return spied_event(*spies[i], app_event_config_save, "p9"); },
                                        reload_wait_ms))
                << page_windows[i];
        }
    }

    // Load: every tool window closes at once, and Lock_in and Numeric come back.
    QSignalSpy reloads(init, &system_initializations::reload_interface_windows);
    auto *view = panel->findChild<QListView *>(QStringLiteral("save_load_list_view"));
    view->setCurrentIndex(view->model()->index(panel->listed_users().indexOf(preset), 0));
    panel->findChild<QPushButton *>(QStringLiteral("load_button"))->click();
    EXPECT_EQ(reloads.size(), 1);
    // Must be read before events are processed again: the two windows come back through the event
    // loop, and a wait placed here could miss the moment when both panes are empty.
    EXPECT_EQ(upper->count() + lower->count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() == 1 && lower->count() == 1; }, reload_wait_ms));
    EXPECT_EQ(upper->tabText(0), "Lock_in");
    EXPECT_EQ(lower->tabText(0), "Numeric");

    // Each window loads the preset's pages at its next show.
    for (std::size_t i = 0; i < spies.size(); ++i) {
        if (!spies[i])
            continue;
        area->open_function_window(page_window_indexes[i]);
        // There is no wait, so the event must be sent within the open call or earlier; Lock_in is
        // already back and may have sent its own during the reload. The spies still watch the
        // first app objects, so closing a tool window must not replace its app.
        EXPECT_TRUE(spied_event(*spies[i], app_event_config_load, preset)) << page_windows[i];
    }
    sqlite_instance()->user_delete(QStringLiteral("DA2011"), preset);
    set_model(QStringLiteral("No Instrument"));
}

} // namespace
