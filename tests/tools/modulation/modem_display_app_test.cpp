// The modulation display app docked in a tab pane as the tool-window area
// docks it: its page loads and saves, its use of the demodulator-record
// stream and the events it sends, with the settings database of the test.

#include "tools/modulation/modem_display_app.h"

#include "tests/tools/modulation/modem_window_fixture.h"
#include "tools/modulation/generation_list.h"

#include "model/app_log.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Runs the display app through opening, closing and preset events and compares the commands it
// sends with the pages in the settings database. The fixture builds the app against the test's
// parameter store and docks it in a tab widget, while signal spies record stream requests and
// outgoing events. Showing the app loads a page and closing it saves "last", but a save needs a
// configuration block reported since the latest build. Preset saves run on a timer, so those tests
// poll up to this limit and do not check at once.
constexpr int tick_wait_ms = 10000;

const QString page_app = QStringLiteral("modulate");

// Writes a one-value page for channel "0", which is CH-1. The ZI2012 variant built here shares the
// DA2011 pages, so that key is right for it. A failed ASSERT_TRUE leaves only this helper, and the
// calling test goes on.
void store_page(const QString &user, const QString &frequency)
{
    ASSERT_TRUE(sqlite_instance()->config_page_save(QStringLiteral("DA2011"), QStringLiteral("0"), page_app, page_app,
                                                    user, {{QStringLiteral("mod_frequency"), frequency}}));
}

// A page or key that does not exist gives an empty string, so a comparison with a number fails
// plainly when nothing was stored.
QString stored_frequency(const QString &user)
{
    return sqlite_instance()
        ->page_load(QStringLiteral("DA2011"), QStringLiteral("0"), page_app, page_app, user)
        .value(QStringLiteral("mod_frequency"));
}

// Gives an empty text while the log cannot be opened, which lets a polling caller simply try
// again.
QString log_text()
{
    QFile log(app_log_file_path());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

app_config_signal_info_t device_window_event(app_event_type_t kind, const QString &user)
{
    app_config_signal_info_t record;
    record.type = app_config_signal_info_t::sender_device_window;
    record.events = {{kind, user}};
    return record;
}

class modem_display_app_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.clear();
        instrument = std::make_unique<edited_instrument>("zi2012_capability.json", modulation_instrument("ZI2012"));
        app = std::make_unique<modem_display_app>(nullptr);
        // The spies are attached before interface_build_slot runs, so signals sent during the
        // build would be counted as well.
        opened = std::make_unique<QSignalSpy>(app.get(), &modem_display_app::hton_open_signal_sned);
        closed = std::make_unique<QSignalSpy>(app.get(), &modem_display_app::hton_close_signal_sned);
        events = std::make_unique<QSignalSpy>(app.get(), &modem_display_app::app_event_signal_send);
        app->interface_build_slot(instrument->text);
        // A second page is needed so that choosing index 0 really hides the app. The tab widget
        // itself must be shown for its pages to get show and hide events.
        tabs.addTab(new QWidget, QStringLiteral("Lock_in"));
        tabs.show();
    }

    // As the tool-window area opens and closes the window.
    void open()
    {
        if (tabs.indexOf(app.get()) < 0)
            tabs.addTab(app.get(), QStringLiteral("Mod"));
        tabs.setCurrentWidget(app.get());
    }
    void close()
    {
        // The app is closed while still docked, then taken out of the tabs. removeTab does not
        // delete the page, and clearing the parent leaves the unique_ptr as the sole owner.
        app->close();
        tabs.removeTab(tabs.indexOf(app.get()));
        app->setParent(nullptr);
    }

    // The command texts of every event record sent since the last call.
    QStringList take_commands()
    {
        // Reading empties the spy, so each call returns what came since the one before. Every
        // record passing through is also checked to come from the display and to hold nothing but
        // commands.
        QStringList texts;
        for (const QList<QVariant> &signal : *events) {
            const auto record = signal.at(0).value<app_config_signal_info_t>();
            EXPECT_EQ(record.type, app_config_signal_info_t::sender_display);
            for (const auto &event : record.events) {
                EXPECT_EQ(event.first, app_event_command);
                texts << event.second;
            }
        }
        events->clear();
        return texts;
    }

    modem_store store;
    std::unique_ptr<edited_instrument> instrument;
    QTabWidget tabs;
    // Declared after tabs and therefore destroyed before it. A docked app is a child of the tab
    // widget, which would otherwise delete it first and leave this pointer to delete it again. The
    // spies come later still and go before the app.
    std::unique_ptr<modem_display_app> app;
    std::unique_ptr<QSignalSpy> opened;
    std::unique_ptr<QSignalSpy> closed;
    std::unique_ptr<QSignalSpy> events;
};

TEST_F(modem_display_app_test, show_tab_switches_and_close_load_once_take_the_stream_once_and_save_last)
{
    store_page(QStringLiteral("last"), QStringLiteral("2500"));
    open();
    // One text per channel's page; "last" also holds the factory keys.
    const QStringList loaded = take_commands();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_TRUE(loaded[0].contains(QLatin1String("SMFR1,2500;"))) << loaded[0].toStdString();
    EXPECT_EQ(opened->count(), 1);

    // Only the tab changes here. Hiding and showing again must neither load the page a second time
    // nor ask for or give up the stream, so the counts stay at one and zero.
    tabs.setCurrentIndex(0);
    tabs.setCurrentWidget(app.get());
    EXPECT_TRUE(take_commands().isEmpty());
    EXPECT_EQ(opened->count(), 1);
    EXPECT_EQ(closed->count(), 0);

    store.modem_real(cfg_modem_mod_frequency, 0, 4321.5);
    // The block has to come after the build and before the close; it is what allows the value
    // 4321.5 to be saved as "last".
    store.report_block();
    close();
    EXPECT_EQ(closed->count(), 1);
    EXPECT_EQ(stored_frequency(QStringLiteral("last")), QStringLiteral("4321.5"));
}

// The store holds nothing this instrument reported until a configuration
// block comes after the build: neither a close nor a preset save writes a
// page from it, and "last" keeps what it held.
TEST_F(modem_display_app_test, without_a_block_since_the_build_no_page_is_saved)
{
    store_page(QStringLiteral("last"), QStringLiteral("2500"));
    store_page(QStringLiteral("preset"), QStringLiteral("300"));
    open();
    close();
    EXPECT_EQ(stored_frequency(QStringLiteral("last")), QStringLiteral("2500"));
    app->app_event_signal_receive_slot(device_window_event(app_event_config_save, QStringLiteral("preset")));
    // The save is tried on a later tick. Waiting for its log line makes sure the attempt has been
    // made before the page is checked; an immediate check would pass without testing anything.
    EXPECT_TRUE(QTest::qWaitFor([] { return log_text().contains(QLatin1String("user \"preset\" not saved")); },
                                tick_wait_ms));
    EXPECT_EQ(stored_frequency(QStringLiteral("preset")), QStringLiteral("300"));

    // A block from before a rebuild is another instrument's.
    store.report_block();
    app->interface_build_slot(instrument->text);
    open();
    close();
    EXPECT_EQ(stored_frequency(QStringLiteral("last")), QStringLiteral("2500"));
}

TEST_F(modem_display_app_test, a_preset_load_applies_at_the_next_show_and_last_at_the_one_after)
{
    store_page(QStringLiteral("bench"), QStringLiteral("300"));
    app->app_event_signal_receive_slot(device_window_event(app_event_config_load, QStringLiteral("bench")));
    // Gives a load that wrongly runs without a show time to send something. The preset must wait
    // until the app is opened.
    QTest::qWait(300);
    EXPECT_TRUE(take_commands().isEmpty());

    open();
    // The preset's page holds one value for one channel, so a single text is expected. It also
    // shows that "last" was not loaded as well.
    EXPECT_EQ(take_commands(), QStringList({"SMFR1,300;"}));
    store.modem_real(cfg_modem_mod_frequency, 0, 777);
    store.report_block();
    // This close writes 777 to "last". The preset was used up by the first show, so the second one
    // loads that page.
    close();
    open();
    const QStringList loaded = take_commands();
    ASSERT_FALSE(loaded.isEmpty());
    EXPECT_TRUE(loaded[0].contains(QLatin1String("SMFR1,777;"))) << loaded[0].toStdString();
    EXPECT_EQ(opened->count(), 2);
    EXPECT_EQ(closed->count(), 1);
}

TEST_F(modem_display_app_test, a_preset_save_is_written_on_the_next_tick_also_when_never_shown)
{
    store.modem_real(cfg_modem_mod_frequency, 0, 555.5);
    store.report_block();
    app->app_event_signal_receive_slot(device_window_event(app_event_config_save, QStringLiteral("preset")));
    EXPECT_TRUE(QTest::qWaitFor([] { return stored_frequency(QStringLiteral("preset")) == "555.5"; }, tick_wait_ms));
    // The tick runs and the page is written although the window was never docked, and no
    // demodulator stream is requested for it.
    EXPECT_EQ(opened->count(), 0);
}

TEST_F(modem_display_app_test, a_panel_command_leaves_as_one_command_event)
{
    open();
    // Discards the commands of the page load, so that the count below covers the click alone.
    take_commands();
    app->findChild<generation_list *>()->findChild<QPushButton *>(QStringLiteral("generation_enable_button"))->click();
    ASSERT_EQ(events->count(), 1);
    // The two commands travel as one text in one event. Mode 0, AM, goes out as 1 in SMOD.
    EXPECT_EQ(take_commands(), QStringList({"SMOD1,1;SIGO1,1"}));
}

} // namespace
