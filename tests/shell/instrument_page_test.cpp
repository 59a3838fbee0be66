/*
 * Drives a manager that turns a list of found instruments into cards, and follows a connect
 * through them: click, relayed request, request taken, progress, then a disconnect or a new list.
 * The tests call the manager's slots directly in place of a device and read the outcome from the
 * cards' child widgets, found by object name. A click alone marks nothing; the taken slot has to
 * follow it, and progress and state lines then go to the selected card. Ring values and movements
 * arrive over time, so they are polled for up to watchdog_ms. The last tests cover a card on its
 * own, the slide between two pages and the circling logo dots.
 */
#include "shell/instrument_type_widget.h"
#include "shell/main_windos_widget_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBox>

#include "toolkit/circle_procees_bar.h"
#include "tests/common/hang_watchdog.h"

namespace {

// The tests expect the second word of a reply on the model label and the text after "SN:" on the
// serial label, here DA2011 and DA11000042.
const QString da2011_reply = QStringLiteral("Simulated DA2011 Ver:1.3.4 SN:DA11000042");
const QString va2041_reply = QStringLiteral("Simulated VA2041 Ver:2.0.1 SN:VA41000007");

// Finds a card's child by type and object name. An ASSERT cannot be used in a function that
// returns a value, so a missing child is reported by name through EXPECT and null is returned.
template <typename T>
T *part(const instrument_type_widget *card, const char *name)
{
    T *child = card->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QString model_text(const instrument_type_widget *card)
{
    return part<QLabel>(card, "instrument_model_label")->text();
}

bool tool_box_enabled(const instrument_type_widget *card)
{
    return part<QToolBox>(card, "instrument_tool_box")->isEnabled();
}

// The flag is a dynamic property of the button; one that was never set gives an invalid QVariant,
// which reads as false.
bool connect_flag(const instrument_type_widget *card)
{
    return part<QPushButton>(card, "instrument_connect_button")->property("flag").toBool();
}

float ring_value(const instrument_type_widget *card)
{
    return part<circle_procees_bar>(card, "instrument_progress_ring")->curve_start_value();
}

// Polls because the ring can still be on its way when the slot returns. Comparing floats with ==
// holds here, since the targets are small whole numbers that a float stores exactly.
bool ring_reaches(const instrument_type_widget *card, float value)
{
    return QTest::qWaitFor([&]() { return ring_value(card) == value; }, watchdog_ms);
}

// A card with no effect, or with one of another kind, gives an invalid colour, which equals
// neither the grey of a selected card nor the white of the others.
QColor shadow_colour(const instrument_type_widget *card)
{
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(card->graphicsEffect());
    return effect ? effect->color() : QColor();
}

void click_connect(instrument_type_widget *card)
{
    QTest::mouseClick(part<QPushButton>(card, "instrument_connect_button"), Qt::LeftButton);
}

QString address_of(const instrument_type_widget *card)
{
    return card->card_link_type() == instrument_type_widget::link_usb ? card->usb_port() : card->ethernet_address();
}

class instrument_page : public ::testing::Test
{
protected:
    void SetUp() override
    {
        contents.resize(1200, 400);
        contents.show();
    }

    void show_two_cards()
    {
        // Each entry holds link, address and reply. Cards keep the list's order, so the tests take
        // index 0 as the USB card and index 1 as the Ethernet card.
        manager.instrument_list_refresh({{"usb", "ttyACM0", da2011_reply}, {"ethernet", "127.0.0.1", va2041_reply}});
        ASSERT_EQ(manager.cards().size(), 2);
    }

    // A click on the card, its request taken (as the connect dialog does at once).
    void connect_taken(instrument_type_widget *card)
    {
        click_connect(card);
        manager.instrument_widget_connect_taken_slot(address_of(card));
    }

    // Declared before the manager, which is built on it: members are destroyed in reverse order,
    // so the widget is still alive while the manager goes.
    QWidget contents;
    main_windos_widget_manager manager{&contents};
};

TEST_F(instrument_page, refresh_shows_one_card_per_known_instrument_in_list_order)
{
    struct list_case
    {
        const char *name;
        QList<QStringList> list;
        QStringList models;
    };
    // One manager runs through all the rows, so each refresh also has to clear the cards of the
    // row before; the second row must bring two cards down to none. An entry with two fields, such
    // as ttyACM3 without a reply, gives no card, yet the entry after it still does.
    const list_case cases[] = {
        {"usb and ethernet",
         {{"usb", "ttyACM0", da2011_reply}, {"ethernet", "127.0.0.1", va2041_reply}},
         {"DA2011", "VA2041"}},
        {"unknown models and empty replies",
         {{"usb", "ttyACM1", "Simulated XY1234 Ver:1 SN:X1"}, {"usb", "ttyACM2", ""}, {"ethernet", "10.0.0.2", "hello"}},
         {}},
        {"a short entry is skipped", {{"usb", "ttyACM3"}, {"usb", "ttyACM4", da2011_reply}}, {"DA2011"}},
        {"empty list", {}, {}},
    };
    for (const list_case &c : cases) {
        SCOPED_TRACE(c.name);
        manager.instrument_list_refresh(c.list);
        QStringList models;
        for (const instrument_type_widget *card : manager.cards())
            models.append(model_text(card));
        EXPECT_EQ(models, c.models);
        // Counted with no event loop run since the refresh, so old cards that were only waiting
        // for a deferred deletion would show up here as extra children.
        EXPECT_EQ(contents.findChildren<instrument_type_widget *>().size(), c.models.size());
    }
}

TEST_F(instrument_page, usb_and_ethernet_cards_show_their_link)
{
    show_two_cards();
    const instrument_type_widget *usb = manager.cards().at(0);
    const instrument_type_widget *ethernet = manager.cards().at(1);
    EXPECT_EQ(part<QLineEdit>(usb, "instrument_usb_edit")->text(), "ttyACM0");
    EXPECT_FALSE(part<QLineEdit>(usb, "instrument_usb_edit")->isEnabled());
    // Page 0 of the tool box is the USB page and page 1 the Ethernet page; the card opens on the
    // one for its own link.
    EXPECT_EQ(part<QToolBox>(usb, "instrument_tool_box")->currentIndex(), 0);
    EXPECT_EQ(part<QLineEdit>(usb, "instrument_ethernet_edit")->text(), "192.168.0.1");
    EXPECT_EQ(part<QLabel>(usb, "instrument_serial_label")->text(), "DA11000042");

    EXPECT_EQ(part<QLineEdit>(ethernet, "instrument_ethernet_edit")->text(), "127.0.0.1");
    EXPECT_EQ(part<QToolBox>(ethernet, "instrument_tool_box")->currentIndex(), 1);
    EXPECT_EQ(part<QLabel>(ethernet, "instrument_serial_label")->text(), "VA41000007");
    EXPECT_EQ(part<QWidget>(ethernet, "instrument_picture")->styleSheet(),
              "QWidget{border-image: url(:/main_window/icon/main_window/VA2041.jpg);}");
}

// A click only asks: the request may be refused (another connect is under
// way), and then no card may look as if it connected. Only a request taken
// marks the cards of its address, whoever asked.
TEST_F(instrument_page, connect_click_relays_the_request_and_a_request_taken_marks_the_cards_of_its_address)
{
    show_two_cards();
    QSignalSpy relayed(&manager, &main_windos_widget_manager::device_window_connect_send);
    instrument_type_widget *ethernet = manager.cards().at(1);
    click_connect(ethernet);

    ASSERT_EQ(relayed.size(), 1);
    // The first argument is the link code, 0 for USB and 1 for Ethernet; the second is the address
    // on that link.
    EXPECT_EQ(relayed.at(0).at(0).value<ushort>(), 1);
    EXPECT_EQ(relayed.at(0).at(1).toString(), "127.0.0.1");
    for (const instrument_type_widget *card : manager.cards()) {
        EXPECT_TRUE(tool_box_enabled(card));
        EXPECT_FALSE(connect_flag(card));
        EXPECT_FALSE(card->is_selected());
    }

    // The slot is given an address and no card, so the manager has to find the match itself; the
    // USB card must stay white and enabled.
    manager.instrument_widget_connect_taken_slot(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(tool_box_enabled(ethernet));
    EXPECT_TRUE(connect_flag(ethernet));
    EXPECT_EQ(shadow_colour(ethernet), QColor(160, 160, 160));
    EXPECT_EQ(shadow_colour(manager.cards().at(0)), QColor(255, 255, 255));
    EXPECT_TRUE(tool_box_enabled(manager.cards().at(0)));
}

TEST_F(instrument_page, usb_card_connects_over_usb_after_its_ethernet_edit_changed)
{
    show_two_cards();
    instrument_type_widget *usb = manager.cards().at(0);
    auto *toolbox = part<QToolBox>(usb, "instrument_tool_box");
    // Turning to the Ethernet page and editing the address there must not change the link the card
    // was listed with: the request below still carries 0 and ttyACM0.
    toolbox->setCurrentIndex(1);
    auto *edit = part<QLineEdit>(usb, "instrument_ethernet_edit");
    edit->setText("10.1.1.9");
    // setText() does not emit editingFinished, so it is emitted by hand to make the card take over
    // the new address.
    emit edit->editingFinished();
    EXPECT_EQ(usb->ethernet_address(), "10.1.1.9");

    QSignalSpy relayed(&manager, &main_windos_widget_manager::device_window_connect_send);
    click_connect(usb);
    ASSERT_EQ(relayed.size(), 1);
    EXPECT_EQ(relayed.at(0).at(0).value<ushort>(), 0);
    EXPECT_EQ(relayed.at(0).at(1).toString(), "ttyACM0");
}

TEST_F(instrument_page, progress_reaches_only_the_selected_card_and_zero_ends_connecting)
{
    show_two_cards();
    instrument_type_widget *usb = manager.cards().at(0);
    instrument_type_widget *ethernet = manager.cards().at(1);
    connect_taken(usb);

    manager.instrument_widget_connect_process_bar_slot(30, QString());
    EXPECT_TRUE(ring_reaches(usb, 30));
    // Read after the selected ring has arrived, so a progress value that had gone to both cards
    // would have had the same time to show here.
    EXPECT_EQ(ring_value(ethernet), 0);
    EXPECT_FALSE(tool_box_enabled(usb));

    // Progress 0 ends the connect as a whole: besides emptying the ring, it frees the tool box and
    // clears the button's flag.
    manager.instrument_widget_connect_process_bar_slot(0, QString());
    EXPECT_TRUE(ring_reaches(usb, 0));
    EXPECT_TRUE(tool_box_enabled(usb));
    EXPECT_FALSE(connect_flag(usb));
}

TEST_F(instrument_page, final_result_without_a_known_instrument_resets_the_selected_card)
{
    // The reply counts only at the final value. At 100 the ring follows whatever the reply says;
    // at 101 a known model keeps the card connected with the ring at 101, while an empty reply or
    // an unknown model sends it back to 0. The known model is the last row as it leaves its
    // connect standing, and a refresh after it would mark the new card again.
    const struct {
        const char *name;
        QString reply;
        bool stays_connected;
    } cases[] = {
        {"no reply", QString(), false},
        {"unknown model", QStringLiteral("Simulated XY1234 Ver:1 SN:X1"), false},
        {"known model", da2011_reply, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        show_two_cards();
        instrument_type_widget *usb = manager.cards().at(0);
        connect_taken(usb);
        manager.instrument_widget_connect_process_bar_slot(30, QString());
        manager.instrument_widget_connect_process_bar_slot(100, c.reply);
        EXPECT_TRUE(ring_reaches(usb, 100));
        manager.instrument_widget_connect_process_bar_slot(101, c.reply);
        EXPECT_TRUE(ring_reaches(usb, c.stays_connected ? 101 : 0));
        EXPECT_EQ(tool_box_enabled(usb), !c.stays_connected);
        EXPECT_EQ(connect_flag(usb), c.stays_connected);
    }
}

TEST_F(instrument_page, disconnect_resets_every_card_and_keeps_the_selection)
{
    show_two_cards();
    instrument_type_widget *usb = manager.cards().at(0);
    connect_taken(usb);
    manager.instrument_widget_connect_process_bar_slot(100, da2011_reply);
    EXPECT_TRUE(ring_reaches(usb, 100));

    manager.instrument_widget_disconnect_slot();
    EXPECT_TRUE(ring_reaches(usb, 0));
    for (const instrument_type_widget *card : manager.cards()) {
        EXPECT_TRUE(tool_box_enabled(card));
        EXPECT_FALSE(connect_flag(card));
    }
    // The selection outlives the disconnect on the cards that exist, and the grey shadow goes with
    // the selection, not with the connect flag.
    EXPECT_TRUE(usb->is_selected());
    EXPECT_EQ(shadow_colour(usb), QColor(160, 160, 160));
}

QString state_text(const instrument_type_widget *card)
{
    return part<QLabel>(card, "instrument_connect_state_label")->text();
}

// The connect's state line shows on the cards of the connect only, and a
// reset of the cards takes it away.
TEST_F(instrument_page, the_state_line_of_a_connect_shows_on_its_cards)
{
    show_two_cards();
    instrument_type_widget *usb = manager.cards().at(0);
    instrument_type_widget *ethernet = manager.cards().at(1);
    EXPECT_EQ(state_text(usb), "");
    connect_taken(usb);
    // The slot takes no address; the text goes to the card that the taken request selected, so
    // connect_taken() has to come first.
    manager.instrument_widget_connect_state_slot(QStringLiteral("Checking that the port is free..."));
    EXPECT_EQ(state_text(usb), "Checking that the port is free...");
    EXPECT_EQ(state_text(ethernet), "");
    manager.instrument_widget_connect_state_slot(QStringLiteral("Connecting..."));
    EXPECT_EQ(state_text(usb), "Connecting...");

    manager.instrument_widget_disconnect_slot();
    EXPECT_EQ(state_text(usb), "");
}

// A new device list rebuilds the cards while the port is checked, while the
// link connects and once it has: the card of the connect's address is marked
// again with what it showed, the others are not. Once the connect has ended
// (a disconnect, a failure, a progress of 0), a new list marks no card.
TEST_F(instrument_page, a_list_refreshed_during_a_connect_keeps_the_connecting_card_marked)
{
    const QList<QStringList> list = {{"usb", "ttyACM0", da2011_reply}, {"ethernet", "127.0.0.1", va2041_reply}};
    const QList<QStringList> reordered = {list.at(1), {"usb", "ttyACM3", da2011_reply}, list.at(0)};
    // Looks the card up anew on each call, because a refresh replaces the card objects and a
    // pointer kept from before it would be stale.
    const auto card_at = [&](const QString &address) -> instrument_type_widget * {
        for (instrument_type_widget *card : manager.cards()) {
            if (address_of(card) == address)
                return card;
        }
        return nullptr;
    };
    // Each row stops the connect at a later point: the values in progress are sent in order, and
    // the last one is what the rebuilt ring must show. The third row uses the Ethernet card, so
    // both links are carried over a refresh.
    const struct {
        const char *name;
        const char *address;
        QList<uchar> progress;
        QString reply;
        QString text;
    } phases[] = {
        {"port checked", "ttyACM0", {}, QString(), "Checking that the port is free..."},
        {"connecting", "ttyACM0", {30}, QString(), "Connecting..."},
        {"identity read", "127.0.0.1", {30, 100}, va2041_reply, "Connecting..."},
        {"connected", "ttyACM0", {30, 100, 101}, da2011_reply, ""},
    };
    for (const auto &phase : phases) {
        SCOPED_TRACE(phase.name);
        manager.instrument_list_refresh(list);
        const QString address = QString::fromLatin1(phase.address);
        connect_taken(card_at(address));
        manager.instrument_widget_connect_state_slot(phase.text);
        for (uchar value : phase.progress)
            manager.instrument_widget_connect_process_bar_slot(value, phase.reply);
        // last() must not be called on an empty list, so the phase without progress expects 0;
        // {30, 100} expects 100.
        const float ring = phase.progress.isEmpty() ? 0 : phase.progress.last();

        manager.instrument_list_refresh(reordered);
        ASSERT_EQ(manager.cards().size(), 3);
        for (instrument_type_widget *card : manager.cards()) {
            SCOPED_TRACE(address_of(card).toStdString());
            const bool marked = address_of(card) == address;
            EXPECT_EQ(card->is_selected(), marked);
            EXPECT_EQ(shadow_colour(card), marked ? QColor(160, 160, 160) : QColor(255, 255, 255));
            EXPECT_EQ(connect_flag(card), marked);
            EXPECT_EQ(tool_box_enabled(card), !marked);
            EXPECT_EQ(state_text(card), marked ? phase.text : QString());
            EXPECT_TRUE(ring_reaches(card, marked ? ring : 0));
        }
        // Ends this phase's connect; otherwise the refresh at the top of the next phase would
        // still carry its mark over.
        manager.instrument_widget_disconnect_slot();
    }

    // Three ways for a connect to end. The failure is the final value 101 with an empty reply,
    // which names no known instrument.
    const struct {
        const char *name;
        std::function<void()> end;
    } ends[] = {
        {"disconnect", [&]() { manager.instrument_widget_disconnect_slot(); }},
        {"failure", [&]() { manager.instrument_widget_connect_process_bar_slot(101, QString()); }},
        {"progress 0", [&]() { manager.instrument_widget_connect_process_bar_slot(0, QString()); }},
    };
    for (const auto &end : ends) {
        SCOPED_TRACE(end.name);
        manager.instrument_list_refresh(list);
        connect_taken(card_at(QStringLiteral("ttyACM0")));
        manager.instrument_widget_connect_process_bar_slot(30, QString());
        end.end();
        // Refreshed at once, without waiting for the ring to run back, so the manager must have
        // forgotten the connect by the time the ending slot returns.
        manager.instrument_list_refresh(reordered);
        for (const instrument_type_widget *card : manager.cards()) {
            EXPECT_FALSE(card->is_selected());
            EXPECT_FALSE(connect_flag(card));
            EXPECT_TRUE(tool_box_enabled(card));
        }
    }
}

// The walks the slots are made of, called on their own: selection follows
// the address alone, a reset keeps it, and removal empties the row.
TEST_F(instrument_page, card_walks_select_by_address_reset_and_remove_every_card)
{
    manager.instrument_list_refresh({{"usb", "ttyACM0", da2011_reply},
                                     {"ethernet", "127.0.0.1", va2041_reply},
                                     {"ethernet", "127.0.0.2", da2011_reply}});
    // A copy of the list, so the three pointers can still be walked after the manager has emptied
    // its own; once the cards are removed, they must not be dereferenced.
    const QList<instrument_type_widget *> cards = manager.cards();
    ASSERT_EQ(cards.size(), 3);
    const struct {
        const char *address;
        QList<bool> selected;
    } selections[] = {
        {"127.0.0.2", {false, false, true}},
        {"ttyACM0", {true, false, false}},
        {"10.9.9.9", {false, false, false}},
        {"", {false, false, false}},
        {"127.0.0.1", {false, true, false}},
    };
    for (const auto &s : selections) {
        SCOPED_TRACE(s.address);
        manager.select_cards_of_address(QString::fromLatin1(s.address));
        QList<bool> selected;
        for (const instrument_type_widget *card : cards)
            selected.append(card->is_selected());
        EXPECT_EQ(selected, s.selected);
    }

    // Two requests are taken in a row and the later one holds the selection, so the progress of
    // 100 below arrives at the third card.
    connect_taken(cards.at(1));
    connect_taken(cards.at(2));
    manager.instrument_widget_connect_process_bar_slot(100, va2041_reply);
    EXPECT_TRUE(ring_reaches(cards.at(2), 100));
    manager.reset_every_card();
    EXPECT_TRUE(ring_reaches(cards.at(2), 0));
    for (const instrument_type_widget *card : cards) {
        EXPECT_TRUE(tool_box_enabled(card));
        EXPECT_FALSE(connect_flag(card));
    }
    EXPECT_TRUE(cards.at(2)->is_selected());

    // A QPointer turns null when its object is destroyed. No event loop runs between the removal
    // and the check, so the cards must be deleted within the call and not by deleteLater().
    QList<QPointer<instrument_type_widget>> watched;
    for (instrument_type_widget *card : cards)
        watched.append(card);
    manager.remove_every_card();
    EXPECT_TRUE(manager.cards().isEmpty());
    EXPECT_EQ(manager.last_card(), nullptr);
    for (const QPointer<instrument_type_widget> &card : watched)
        EXPECT_TRUE(card.isNull());
    // The count takes in spacers as well as widgets, so nothing at all may be left in the row.
    EXPECT_EQ(contents.layout()->count(), 0);
}

TEST(instrument_card, model_codes_outside_the_table_leave_label_and_picture)
{
    instrument_type_widget card;
    // A code from the table goes first, so that label and picture have something to lose; 0, 13
    // and -1 must then leave ZI2012 standing, neither blanked nor replaced.
    card.set_model(7);
    EXPECT_EQ(model_text(&card), "ZI2012");
    EXPECT_EQ(part<QWidget>(&card, "instrument_picture")->styleSheet(),
              "QWidget{border-image: url(:/main_window/icon/main_window/ZI2012.jpg);}");
    for (int code : {0, 13, -1}) {
        card.set_model(code);
        EXPECT_EQ(model_text(&card), "ZI2012") << code;
    }
}

TEST(instrument_card, mouse_presses_on_the_card_stay_with_the_card)
{
    // Qt hands a mouse press that a widget ignores on to its parent, so this page counts the
    // presses its card lets through.
    class press_counter : public QWidget
    {
    public:
        int presses = 0;

    protected:
        void mousePressEvent(QMouseEvent *) override { ++presses; }
    };
    press_counter page;
    auto *card = new instrument_type_widget(&page);
    page.resize(400, 400);
    page.show();
    QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    // Sent to the page itself to prove that the counter works: a total of 1 is this press alone,
    // and 2 would mean the card's press had come up as well.
    QTest::mousePress(&page, Qt::LeftButton, Qt::NoModifier, QPoint(390, 390));
    EXPECT_EQ(page.presses, 1);
}

TEST(page_slide, slides_forward_to_the_tool_area_and_back)
{
    QWidget window;
    window.resize(800, 600);
    auto *stack = new QStackedWidget(&window);
    stack->setGeometry(0, 0, 800, 600);
    auto *instrument_page_widget = new QWidget;
    auto *inner = new QStackedWidget(instrument_page_widget);
    inner->addWidget(new QWidget);
    stack->addWidget(instrument_page_widget);
    auto *tool_area = new QWidget;
    stack->addWidget(tool_area);
    main_windos_widget_manager manager(new QWidget(instrument_page_widget));
    // The label has to exist before the first slide, which shows the page being left as a picture
    // on it while the new page moves in.
    manager.create_snapshot_label(stack);
    window.show();
    auto *snapshot = stack->findChild<QLabel *>("page_snapshot_label");
    ASSERT_NE(snapshot, nullptr);

    // The flag gives the direction, false for forward and true for back, and the number is the
    // page to show. The stack's index changes at once; only the geometry takes time.
    manager.page_slide(stack, inner, false, 1);
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return tool_area->geometry() == QRect(0, 0, 800, 600); }, watchdog_ms));
    // The old page's picture ends one stack width away, at x -800 after going forward and at x 800
    // after going back. It is read without a further wait, so both movements must be over
    // together.
    EXPECT_EQ(snapshot->geometry(), QRect(-800, 0, 800, 600));
    EXPECT_FALSE(snapshot->pixmap(Qt::ReturnByValue).isNull());

    manager.page_slide(stack, inner, true, 0);
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return instrument_page_widget->geometry() == QRect(0, 0, 800, 600); }, watchdog_ms));
    EXPECT_EQ(snapshot->geometry(), QRect(800, 0, 800, 600));
    EXPECT_TRUE(inner->currentWidget()->isVisible());
}

// The dots go round with no timer waking the program: each starts its next
// cycle as it arrives, and once switched off it stops at its end point.
TEST(logo_animation, dots_circle_while_on_and_stop_at_the_end_of_their_cycle_when_off)
{
    QWidget strip;
    strip.resize(60, 60);
    QList<QWidget *> dots;
    for (int i = 0; i < 3; ++i)
        dots.append(new QWidget(&strip));
    QWidget contents;
    main_windos_widget_manager manager(&contents);
    // Looks for an active QTimer anywhere below the manager, since a timer that restarted the
    // cycles would be one of its children.
    const auto timer_running = [&manager] {
        for (const QTimer *timer : manager.findChildren<QTimer *>())
            if (timer->isActive())
                return true;
        return false;
    };

    // With no dots there is nothing to move, so the animation must stay off even though a start
    // and an end point are given.
    manager.set_logo_animation({}, {QPoint(7, 2)}, {QPoint(50, 27)});
    EXPECT_FALSE(manager.logo_animation_running());

    const QPoint start(7, 2);
    const QPoint end(50, 27);
    // Dot i runs from start i to end i, and each end is the next dot's start: (7, 2) to (50, 27)
    // to (7, 50) and back to (7, 2). The three paths close into a triangle, and setting them also
    // switches the animation on.
    manager.set_logo_animation(dots, {start, {50, 27}, {7, 50}}, {end, {7, 50}, {7, 2}});
    EXPECT_TRUE(manager.logo_animation_running());
    EXPECT_FALSE(timer_running());
    // Near its end point, then back near its start: a second cycle began.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dots.at(0)->pos().x() > 40; }, watchdog_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dots.at(0)->pos().x() < 20; }, watchdog_ms));

    // Stopping does not freeze the dots: the animation counts as off straight away, while the
    // current cycle still carries each dot to its end point.
    manager.stop_logo_animation();
    EXPECT_FALSE(manager.logo_animation_running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dots.at(0)->pos() == end; }, watchdog_ms));
    QTest::qWait(300); // no new cycle
    EXPECT_EQ(dots.at(0)->pos(), end);

    // Starting again needs no new points; the lists given earlier are kept, and the dot leaves the
    // end point where it had come to rest.
    manager.start_logo_animation();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dots.at(0)->pos() != end; }, watchdog_ms));
}

} // namespace
