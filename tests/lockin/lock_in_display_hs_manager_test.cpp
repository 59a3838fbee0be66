// The lock-in window offscreen: the view strip, the sections of the all
// view with their Qt Quick captions, the rebuild from a description, the tick.

#include "lockin/lock_in_display_hs_manager.h"

#include "tests/common/record_vector.h"
#include "tests/common/edited_instrument.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The index in this table is the view kind: 0 is the all view, 1 to 8 the demodulators, 9 to 12
// the osc, signal in, ref in and signal out views. Tests pass bare numbers, so a changed order
// would press the wrong button.
const char *const view_buttons[] = {
    "lock_in_channel_all_option_button",       "lock_in_channel_1_option_button",
    "lock_in_channel_2_option_button",         "lock_in_channel_3_option_button",
    "lock_in_channel_4_option_button",         "lock_in_channel_5_option_button",
    "lock_in_channel_6_option_button",         "lock_in_channel_7_option_button",
    "lock_in_channel_8_option_button",         "lock_in_channel_osc_option_button",
    "lock_in_channel_signal_in_option_button", "lock_in_channel_ref_in_option_button",
    "lock_in_channel_signal_out_option_button",
};

// The prefix is joined with an ending to give the object names of a section's widgets, the caption
// is the text of its Qt Quick strip, and the width is in pixels while unfolded.
struct section_case {
    const char *prefix;
    const char *caption;
    int expanded_width;
};

// The rebuild test picks Demodulators and Sample by position, as sections[4] and sections[5], so a
// row inserted before them shifts what it checks.
const section_case sections[] = {
    {"signal_inputs", "Signal Inputs", 225}, {"ref_inputs", "Ref Inputs", 225},
    {"oscillators", "Oscillators", 225},     {"osc_multi_freq", "Demod Manual Freq", 150},
    {"demodulators", "Demodulators", 790},   {"sample", "Sample", 310},
    {"sine_out", "Sine Out", 205},
};

class lock_in_window_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<lock_in_display_hs_manager>(nullptr, QString());
        pages = child<QTabWidget>("tab_widget");
    }

    template <typename widget_type>
    widget_type *child(const QString &name) const
    {
        // EXPECT is used because ASSERT needs a function returning void; the message names the
        // widget that was not found.
        auto *widget = window->findChild<widget_type *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QPushButton *view_button(int view) const { return child<QPushButton>(QString::fromLatin1(view_buttons[view])); }
    QStringList checked_buttons() const
    {
        // Names come back in table order, so comparing the whole list proves at once that the
        // expected button is checked and that no other is.
        QStringList checked;
        for (const char *name : view_buttons) {
            if (child<QPushButton>(QString::fromLatin1(name))->isChecked())
                checked.append(QString::fromLatin1(name));
        }
        return checked;
    }
    QWidget *section(const section_case &s, const char *ending) const
    {
        return child<QWidget>(QString::fromLatin1(s.prefix) + QLatin1String(ending));
    }
    bool folded(const section_case &s) const
    {
        // Asks isHidden and not isVisible, so the answer depends on each widget's own hide and not
        // on whether the window or its tab is on screen. One failed condition is enough for "not
        // folded", so tests of the unfolded state check width and title as well.
        return section(s, "_all_list_page_widget")->width() == 30 && section(s, "_titile_all_list_page_label")->isHidden()
               && section(s, "_status_all_list_page_widget")->isHidden()
               && !section(s, "_name_all_list_page_widget")->isHidden();
    }

    std::unique_ptr<lock_in_display_hs_manager> window;
    QTabWidget *pages = nullptr;
};

TEST_F(lock_in_window_test, starts_on_the_all_view_with_all_checked)
{
    EXPECT_EQ(window->size(), QSize(1345, 500));
    // Tab order differs from view order: the all view is kind 0 but the last tab, 5.
    EXPECT_EQ(pages->currentIndex(), 5);
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("all_list_widget"));
    EXPECT_EQ(checked_buttons(), QStringList({"lock_in_channel_all_option_button"}));
    // A picture absent from the resources would load as a null pixmap of size 0 x 0, so the size
    // also proves it is built in.
    EXPECT_EQ(QPixmap(QStringLiteral(":/lock_in/icon/lock_in/3-1.png")).size(), QSize(1411, 491));
}

TEST_F(lock_in_window_test, each_view_button_shows_its_page_and_alone_stays_checked)
{
    window->show();
    // Indexed by view kind: the eight demodulator views share page 0, and view 9 moves on to page
    // 1.
    const int expected_pages[] = {5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
    const char *const page_names[] = {"demodulator_channel_widget", "osc_widget", "signal_in_widget",
                                      "ref_in_widget", "signal_out_widget", "all_list_widget"};
    // Pressed in an order that leaves no view where it was.
    for (int view : {3, 0, 9, 1, 10, 8, 11, 12, 2, 4, 5, 6, 7, 7}) {
        QTest::mouseClick(view_button(view), Qt::LeftButton);
        EXPECT_EQ(pages->currentIndex(), expected_pages[view]) << view_buttons[view];
        EXPECT_EQ(pages->currentWidget()->objectName(), QString::fromLatin1(page_names[expected_pages[view]]));
        // View 7 is pressed twice at the end: a second press on the checked button must not
        // uncheck it.
        EXPECT_EQ(checked_buttons(), QStringList({QString::fromLatin1(view_buttons[view])})) << view_buttons[view];
    }
}

// The lookups agree with the pages the view buttons show.
TEST(lock_in_window_views, view_kinds_map_to_their_tab_and_demodulator)
{
    // Kinds 1 to 8 give demodulator kind - 1, so 8 gives 7. Kinds past 12 fall back to tab 0 and
    // demodulator 0; 4000000000 does not fit a signed 32-bit int, so it covers the unsigned range
    // too.
    const struct {
        uint kind;
        int tab;
        int demodulator;
    } cases[] = {{0, 5, 0}, {1, 0, 0}, {2, 0, 1}, {8, 0, 7}, {9, 1, 0}, {10, 2, 0},
                 {11, 3, 0}, {12, 4, 0}, {13, 0, 0}, {4000000000u, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(lock_in_display_hs_manager::view_tab(c.kind), c.tab);
        EXPECT_EQ(lock_in_display_hs_manager::view_demodulator(c.kind), c.demodulator);
    }
}

TEST_F(lock_in_window_test, sections_fold_to_their_caption_and_unfold_to_their_width)
{
    window->show();
    for (const section_case &s : sections) {
        auto *zoom = static_cast<QToolButton *>(section(s, "_zoom_all_list_page_button"));
        ASSERT_FALSE(folded(s)) << s.prefix;
        EXPECT_EQ(section(s, "_all_list_page_widget")->width(), s.expanded_width) << s.prefix;

        QTest::mouseClick(zoom, Qt::LeftButton);
        EXPECT_TRUE(folded(s)) << s.prefix;
        auto *caption = child<QQuickWidget>(QString::fromLatin1(s.prefix) + QLatin1String("_titile_zoom_quickwidget"));
        // The root object is null when the QML could not be loaded, so the test stops here before
        // reading its properties.
        ASSERT_NE(caption->rootObject(), nullptr) << s.prefix;
        EXPECT_EQ(caption->rootObject()->property("text").toString(), QString::fromLatin1(s.caption));
        EXPECT_EQ(caption->rootObject()->property("backgroundColor").value<QColor>(), QColor(245, 245, 245));

        // The same button unfolds again, and the section has to return to its own width, for
        // instance 790 for the demodulators, and not to a common one.
        QTest::mouseClick(zoom, Qt::LeftButton);
        EXPECT_FALSE(folded(s)) << s.prefix;
        EXPECT_EQ(section(s, "_all_list_page_widget")->width(), s.expanded_width) << s.prefix;
        EXPECT_FALSE(section(s, "_titile_all_list_page_label")->isHidden()) << s.prefix;
    }
}

TEST_F(lock_in_window_test, lines_of_the_block_picture_span_their_views)
{
    const struct {
        const char *name;
        int width;
    } lines[] = {{"signal_input_line_quick_widget", 60}, {"osc_line_quick_widget", 60},
                 {"ref_in_line_quick_widget", 25},       {"sample_line_1_quick_widget", 60},
                 {"sample_line_2_quick_widget", 60}};
    for (const auto &line : lines) {
        auto *view = child<QQuickWidget>(QString::fromLatin1(line.name));
        ASSERT_NE(view->rootObject(), nullptr) << line.name;
        // The width is read from the QML root's own property, not from the widget around it.
        EXPECT_EQ(view->rootObject()->property("lineWidth").toInt(), line.width) << line.name;
    }
}

// The VA2041 has six demodulators: DEM7 and DEM8 go. The rebuild returns to
// the all view and, 100 ms later, folds the Sample section.
TEST_F(lock_in_window_test, rebuild_hides_missing_demodulators_returns_to_all_and_folds_sample)
{
    edited_instrument va2041("va2041_capability.json");
    ASSERT_TRUE(va2041.parsed_ok);
    window->show();
    QTest::mouseClick(view_button(3), Qt::LeftButton);
    // The all view must be left first, or the return to it after the rebuild would prove nothing.
    ASSERT_EQ(pages->currentIndex(), 0);

    window->interface_rebuild_slot(QString());
    // With six demodulators, views 1 to 6 keep their buttons and 7 and 8 lose theirs.
    for (int view = 1; view <= 8; ++view)
        EXPECT_EQ(view_button(view)->isHidden(), view > 6) << view_buttons[view];
    EXPECT_EQ(pages->currentIndex(), 5);
    EXPECT_EQ(checked_buttons(), QStringList({"lock_in_channel_all_option_button"}));
    const section_case &sample = sections[5];
    // Still unfolded right after the slot returns, because the fold is delayed; the wait below
    // runs the event loop until it has happened.
    EXPECT_FALSE(folded(sample));
    EXPECT_TRUE(QTest::qWaitFor([&] { return folded(sample); }, 5000));

    // Folded already: the next rebuild leaves it folded.
    window->interface_rebuild_slot(QString());
    // Waits well past the 100 ms delay. A delayed step that merely toggled the section would have
    // unfolded it by now.
    QTest::qWait(300);
    EXPECT_TRUE(folded(sample));
    EXPECT_FALSE(folded(sections[4]));
}

TEST_F(lock_in_window_test, a_description_without_model_builds_nothing)
{
    edited_instrument none("missing_fixture.json");
    window->show();
    // Moves to the osc view, page 1, so that a rebuild that wrongly went back to the all view
    // would show as page 5.
    QTest::mouseClick(view_button(9), Qt::LeftButton);
    window->interface_rebuild_slot(QString());
    EXPECT_EQ(pages->currentIndex(), 1);
    for (int view = 1; view <= 8; ++view)
        EXPECT_FALSE(view_button(view)->isHidden());
}

// The refresh runs only while the window is docked in a pane and built; the
// incoming records go at every tick.
TEST_F(lock_in_window_test, the_tick_refreshes_the_current_view_only_docked_and_built)
{
    edited_instrument da2011("da2011_capability.json");
    QSignalSpy refresh(window.get(), &lock_in_display_hs_manager::control_status_parameter_flush_signal_send);
    rxy_measure_info_t record{};
    // Two records are queued so that the first tick has something to drop even though the window
    // is not docked.
    window->append_save_samples(record_vector({record, record}));

    window->flush_control_status();
    EXPECT_EQ(refresh.size(), 0);
    EXPECT_TRUE(window->records_since_tick().isEmpty());

    QTabWidget pane;
    // Adding the window as a tab gives it the pane as ancestor, which meets the docked condition;
    // only the build is still lacking.
    pane.addTab(window.get(), QStringLiteral("Lock_in"));
    window->flush_control_status();
    EXPECT_EQ(refresh.size(), 0) << "not built";

    window->interface_rebuild_slot(QString());
    view_button(11)->click();
    window->flush_control_status();
    ASSERT_EQ(refresh.size(), 1);
    // The signal carries the view kind, 11 for ref in, and not the tab index, which would be 3.
    EXPECT_EQ(refresh.at(0).at(0).toUInt(), 11u);
    // The pane is a local and would delete its child on leaving the test, while the fixture's
    // unique_ptr owns the window too. Taking it out of the pane leaves one owner.
    window->setParent(nullptr);
}

} // namespace
