/*
 * Builds a real main window for each test and checks it from the outside: widgets are found by
 * object name, menu slots are called directly, signals are emitted by hand and mouse events are
 * sent to the window. The fixture sets the Ethernet link to loopback before the window exists,
 * then keeps the page stack, the two tab panes and the maximize button. An opened tool window
 * shows as a tab title in one of the panes, a connect or disconnect as a change of the current
 * page. Tests that hit-test or maximize the window show it first and wait until it is exposed.
 */
#include "shell/main_window.h"

#include "shell/display_application_manager.h"
#include "shell/frameless_helper.h"
#include "shell/lock_in_menu_bar_manager.h"
#include "shell/system_initializations.h"
#include "lockin/lock_in_interface_app.h"
#include "tools/status_bar/monitor_display_app.h"

#include "tests/shell/loopback_link.h"
#include "tests/common/hang_watchdog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// GoogleTest makes a new fixture object per test, so tabs, pages and geometry changed in one test
// do not reach the next. The raw pointers name widgets inside the window's object tree and are
// valid only as long as it lives.
class main_window_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the window: the endpoints reach only drivers made after this call.
        keep_link_on_loopback();
        window = std::make_unique<main_window>();
        pages = window->findChild<QStackedWidget *>(QStringLiteral("function_work_space_windows_widget"));
        upper = window->findChild<QTabWidget *>(QStringLiteral("top_multiple_work_space_tab_widget"));
        lower = window->findChild<QTabWidget *>(QStringLiteral("bottom_multiple_work_space_tab_widget"));
        max_button = window->findChild<QPushButton *>(QStringLiteral("window_max_button"));
        // A renamed widget gives a null pointer here. A fatal failure in SetUp keeps the test body
        // from running, so the tests use these pointers unchecked.
        ASSERT_TRUE(pages && upper && lower && max_button);
    }

    // Titles in tab order, so comparing the whole list also catches a wrong order, a duplicate or
    // an extra tab.
    static QStringList titles(QTabWidget *pane)
    {
        QStringList list;
        for (int i = 0; i < pane->count(); ++i)
            list << pane->tabText(i);
        return list;
    }

    // QIcon gives at most the size asked for and does not enlarge a smaller source. The tests
    // compare the result with the unscaled resource image, so that image has to fit in 16 x 16.
    static QImage icon_image(const QIcon &icon) { return icon.pixmap(16, 16).toImage(); }

    std::unique_ptr<main_window> window;
    QStackedWidget *pages = nullptr;
    QTabWidget *upper = nullptr;
    QTabWidget *lower = nullptr;
    QPushButton *max_button = nullptr;
};

TEST_F(main_window_test, frameless_window_with_title_size_and_instrument_page)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korva Doved DIZ"));
    EXPECT_EQ(window->size(), QSize(1350, 840));
    EXPECT_EQ(window->minimumWidth(), 1280); // a 1280 x 800 laptop screen
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->frameless()->titleBarHeight(), 50);
    EXPECT_EQ(pages->currentIndex(), main_window::instrument_page);
    // The page is the display manager object itself, not a container around it.
    EXPECT_EQ(pages->widget(main_window::tool_window_page), window->initializations()->display_manager());
    EXPECT_EQ(pages->widget(2)->objectName(), QStringLiteral("page_2"));
    auto *version = window->findChild<QLabel *>(QStringLiteral("Version_label"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Software Version:L1.3.4.260715"));
    // The three strips make up the title bar, so each must be as high as the 50 px the frameless
    // helper reports; otherwise the draggable area and the visible bar would differ.
    for (const char *name : {"titile_logo_widget", "function_menu_widget", "title_windows_prpperty_widget"}) {
        auto *part = window->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(part, nullptr) << name;
        EXPECT_EQ(part->height(), 50) << name;
    }
    EXPECT_FALSE(window->styleSheet().isEmpty());
    EXPECT_TRUE(window->initializations()->isHidden()); // covers no part of the title bar
}

// What the user sees of each logo dot: a dark green circle whose corners
// show the strip behind it.
TEST_F(main_window_test, logo_dots_are_green_circles_on_the_strip_background)
{
    auto *strip = window->findChild<QWidget *>(QStringLiteral("logo_animation_widget"));
    ASSERT_NE(strip, nullptr);
    // One pixel of the strip serves as the background colour. The spot must stay clear of the dots
    // and the logo, because grab() draws child widgets too.
    const QImage behind = strip->grab(QRect(195, 30, 1, 1)).toImage();
    for (const char *name : {"logo_point_1", "logo_point_2", "logo_point_3"}) {
        auto *dot = window->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(dot, nullptr) << name;
        EXPECT_EQ(dot->size(), QSize(8, 8)) << name;
        const QImage image = dot->grab().toImage();
        EXPECT_EQ(QColor(image.pixel(4, 4)), QColor(0, 88, 38)) << name;
        // In an 8 x 8 dot the circle has a radius of at most 4, while the middle of a corner pixel
        // lies about 4.9 from the centre, so (0, 0) and (7, 7) must show the strip.
        EXPECT_EQ(image.pixel(0, 0), behind.pixel(0, 0)) << name;
        EXPECT_EQ(image.pixel(7, 7), behind.pixel(0, 0)) << name;
    }
}

TEST_F(main_window_test, title_bar_buttons_keep_their_clicks)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char *name : {"window_min_button", "window_max_button", "window_close_button"}) {
        auto *button = window->findChild<QPushButton *>(QString::fromLatin1(name));
        // hitTest() is asked in window coordinates, so the centre is mapped up from the button to
        // the window.
        const QPoint centre = button->mapTo(window.get(), button->rect().center());
        EXPECT_EQ(window->frameless()->hitTest(centre), frameless_helper::client) << name;
    }
    // Half way down the 50 px bar with no button under it: the counterpart that shows hitTest()
    // does not simply answer client everywhere.
    const QPoint beside_logo(400, 25);
    EXPECT_EQ(window->frameless()->hitTest(beside_logo), frameless_helper::caption);
}

TEST_F(main_window_test, menu_bar_buttons_keep_their_clicks_in_both_bar_states)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget *tools = window->menu_bar()->findChild<QWidget *>(QStringLiteral("new_function_tool_bar"));
    EXPECT_FALSE(tools->isVisible());
    // Round 0 checks the bar before a connect. The slot call at the end of that round brings up
    // the tool bar, so round 1 checks the connected state.
    for (int connected = 0; connected < 2; ++connected) {
        SCOPED_TRACE(connected);
        int checked = 0;
        for (QToolButton *button : window->menu_bar()->menu_bar_buttons()) {
            // A hidden button takes no clicks, and its place may belong to the caption.
            if (!button->isVisible())
                continue;
            ++checked;
            const QPoint centre = button->mapTo(window.get(), button->rect().center());
            EXPECT_EQ(window->frameless()->hitTest(centre), frameless_helper::client)
                << button->objectName().toStdString();
        }
        // Guards against a loop that skipped the buttons and so proved nothing: 2 are visible
        // before the connect, 13 after it.
        EXPECT_EQ(checked, connected ? 13 : 2);
        window->framework_windows_display_slot(QStringLiteral("DA2011"));
        EXPECT_TRUE(tools->isVisible());
    }
}

TEST_F(main_window_test, max_button_icon_and_tool_tip_follow_the_window_state)
{
    const QImage maximize(QStringLiteral(":/main_window/icon/main_window/maximize-button1.png"));
    const QImage restore(QStringLiteral(":/main_window/icon/main_window/maximize-button2.png"));
    ASSERT_FALSE(maximize.isNull());
    ASSERT_FALSE(restore.isNull());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // QImage counts images of different pixel formats as unequal, so the resource is first
    // converted to the format the icon was rendered in.
    EXPECT_EQ(icon_image(max_button->icon()), maximize.convertToFormat(icon_image(max_button->icon()).format()));

    max_button->click();
    // The window system may apply the new state some time after the click. The tool tip is the
    // sign that the window has noticed it, so state and icon are read only after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return max_button->toolTip() == QLatin1String("Restore"); }, watchdog_ms));
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(icon_image(max_button->icon()), restore.convertToFormat(icon_image(max_button->icon()).format()));

    max_button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return max_button->toolTip() == QLatin1String("Maximize"); }, watchdog_ms));
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(icon_image(max_button->icon()), maximize.convertToFormat(icon_image(max_button->icon()).format()));
}

// None of the tool windows shows on the instrument page: they are built once
// the window is on the screen, or at once when a connect request goes out,
// before the link controller hears of it, so that they are there for the
// instrument's description.
TEST_F(main_window_test, tool_windows_are_built_after_the_first_show_or_at_a_connect)
{
    // findChild() searches all descendants, so these two stand for the tool windows wherever they
    // sit in the tree.
    const auto built = [](const main_window &shell) {
        return shell.findChild<lock_in_interface_app *>() != nullptr &&
               shell.findChild<monitor_display_app *>() != nullptr;
    };
    EXPECT_FALSE(built(*window));
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return built(*window); }, watchdog_ms));
    // The instrument page is still in front, so isVisible() would be false. isVisibleTo() asks
    // whether the display would show once the tool page itself does.
    EXPECT_TRUE(window->findChild<monitor_display_app *>()->isVisibleTo(pages->widget(main_window::tool_window_page)));

    // This window is never shown, which leaves the connect request as the only trigger.
    main_window unshown;
    EXPECT_FALSE(built(unshown));
    // No event loop runs between this line and the check, so the windows must be built inside the
    // emit itself, not by a queued call.
    emit unshown.menu_bar()->comm_connect_signal(QStringLiteral("127.0.0.1"), 1);
    EXPECT_TRUE(built(unshown));
}

TEST_F(main_window_test, connect_opens_lock_in_above_numeric_once)
{
    window->framework_windows_display_slot(QStringLiteral("DA2011"));
    EXPECT_EQ(pages->currentIndex(), main_window::tool_window_page);
    EXPECT_EQ(titles(upper), QStringList({"Lock_in"}));
    EXPECT_EQ(titles(lower), QStringList({"Numeric"}));

    // A second success while page 1 shows changes nothing.
    window->app_open_scope_menu_display_slot();
    // Leaves Lock_in for the Scope tab: a repeated success that raised Lock_in again would show as
    // index 0.
    upper->setCurrentIndex(1);
    window->framework_windows_display_slot(QStringLiteral("DA2011"));
    EXPECT_EQ(titles(upper), QStringList({"Lock_in", "Scope"}));
    EXPECT_EQ(upper->currentIndex(), 1);
}

TEST_F(main_window_test, disconnect_returns_to_the_instrument_page_and_closes_all)
{
    window->main_windows_display_slot(); // page 0 already: ignored
    EXPECT_EQ(pages->currentIndex(), main_window::instrument_page);

    // An empty model name opens the tool page just the same. With the Pid window added, more than
    // the two default windows have to close.
    window->framework_windows_display_slot(QString());
    window->app_open_pid_menu_display_slot();
    window->main_windows_display_slot();
    EXPECT_EQ(pages->currentIndex(), main_window::instrument_page);
    EXPECT_EQ(upper->count() + lower->count(), 0);
}

TEST_F(main_window_test, menu_slots_open_their_windows)
{
    // Pairs each slot with the tab title it must produce. The titles all differ, so the tab of an
    // earlier row cannot satisfy a later one.
    const struct {
        void (main_window::*slot)();
        const char *title;
    } cases[] = {
        {&main_window::device_information_display_application_slot, "Device"},
        {&main_window::app_open_lock_in_display_application_slot, "Lock_in"},
        {&main_window::app_open_numeric_menu_display_slot, "Numeric"},
        {&main_window::app_open_plotter_menu_display_slot, "Plotter"},
        {&main_window::app_open_pid_menu_display_slot, "Pid"},
        {&main_window::app_open_sweeper_menu_display_slot, "Sweeper"},
        {&main_window::app_open_scope_menu_display_slot, "Scope"},
        {&main_window::app_open_fft_menu_display_slot, "FFT"},
        {&main_window::app_open_spectrum_menu_display_slot, "Spectrum"},
        {&main_window::app_open_aux_menu_display_slot, "Aux"},
        {&main_window::app_open_modem_menu_display_slot, "Mod"},
    };
    // The rows share one window and nothing is closed in between. Either pane will do, as the pane
    // is not what this test checks.
    for (const auto &c : cases) {
        (window.get()->*c.slot)();
        EXPECT_TRUE(titles(upper).contains(c.title) || titles(lower).contains(c.title)) << c.title;
    }
}

TEST_F(main_window_test, reload_closes_at_once_and_reopens_after_the_delay)
{
    window->framework_windows_display_slot(QString());
    // Aux is not among the windows a reload opens, so its absence at the end shows that the old
    // set was really closed.
    window->app_open_aux_menu_display_slot();
    emit window->initializations()->reload_interface_windows();
    // Checked before any event runs: the closing happens within the signal, and unlike a
    // disconnect it stays on the tool page.
    EXPECT_EQ(upper->count() + lower->count(), 0);
    EXPECT_EQ(pages->currentIndex(), main_window::tool_window_page);

    // A second reload inside the delay: both timers fire, the windows open once.
    emit window->initializations()->reload_interface_windows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() + lower->count() == 2; }, watchdog_ms));
    // The wait above can end at the first timer. This one gives the second time to fire, and a
    // second opening would then show as extra titles.
    QTest::qWait(300);
    EXPECT_EQ(titles(upper), QStringList({"Lock_in"}));
    EXPECT_EQ(titles(lower), QStringList({"Numeric"}));
}

// A non-client press in the top 30 px remembers the geometry; the first
// non-client move after it, when both the x position and the bottom edge
// changed (a drag out of a snapped position), restores the remembered size.
TEST_F(main_window_test, title_strip_press_then_move_restores_the_pre_snap_size)
{
    // Each row starts from x 0 and bottom edge 839 (0 + 840 - 1). The first moves to x 200 and
    // bottom 999, so both differ and 1350 x 840 comes back. In bottom_unchanged the bottom stays 0
    // + 840 - 1 = 839, and in x_unchanged x stays 0, so the new size is kept. A press at y 35 is
    // still on the 50 px title bar but below the 30 px strip, so it remembers nothing.
    const struct {
        const char *name;
        int press_y;
        QRect moved_to;
        QSize expected;
    } cases[] = {
        {"x_and_bottom_changed", 10, {200, 100, 1400, 900}, {1350, 840}},
        {"press_below_title_strip", 35, {200, 100, 1400, 900}, {1400, 900}},
        {"bottom_unchanged", 10, {200, 0, 1400, 840}, {1400, 840}},
        {"x_unchanged", 10, {0, 100, 1400, 900}, {1400, 900}},
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const auto &c : cases) {
        window->setGeometry(0, 0, 1350, 840);
        QMouseEvent press(QEvent::NonClientAreaMouseButtonPress, QPointF(400, c.press_y), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        EXPECT_TRUE(QCoreApplication::sendEvent(window.get(), &press)) << c.name;
        // Plays the part of the system moving the window between the press and the first move.
        window->setGeometry(c.moved_to);
        QMouseEvent move(QEvent::NonClientAreaMouseMove, QPointF(400, 10), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &move);
        EXPECT_EQ(window->size(), c.expected) << c.name;
        // The press state is spent: a second move changes nothing.
        window->resize(1500, 950);
        // In bottom_unchanged the resize leaves x at 200 and takes the bottom from 839 to 949.
        // Both conditions now hold, so only the spent press prevents a restore.
        QCoreApplication::sendEvent(window.get(), &move);
        EXPECT_EQ(window->size(), QSize(1500, 950)) << c.name;
    }
}

} // namespace
