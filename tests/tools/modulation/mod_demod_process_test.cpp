// The side-band page: its demodulators and combinations per channel, whole
// and negative orders, the seven-value exchange with the channel list,
// read-back, pages and the mode it follows.

#include "tests/tools/modulation/modulation_fixture.h"
#include "tools/modulation/mod_demod_process.h"
#include "tools/modulation/mod_list.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

namespace fixture = modulation_fixture;
using page_type = mod_demod_process;

template <typename widget_type> widget_type *child(QWidget &panel, const char *name)
{
    return panel.findChild<widget_type *>(QString::fromLatin1(name));
}

QStringList labels(page_type &page)
{
    return {child<QLineEdit>(page, "demod_channel_1_edit")->text(),
            child<QLineEdit>(page, "demod_channel_2_edit")->text(),
            child<QLineEdit>(page, "demod_channel_3_edit")->text()};
}

// A page on `channel` in AM, switched on, with carrier order 1, upper order
// 1, lower order -1 and both sources 0, as after a channel switch.
void prepare(page_type &page, unsigned channel, const QVector<quint16> &demodulators = {})
{
    // The setters name no channel and act on the one shown, so the channel is chosen first. The
    // seven values are carrier source, order and frequency, upper source, order and frequency, and
    // lower order. Tests call this before creating their spies, which keeps signals from the setup
    // out of the counts.
    page.set_channel(channel);
    page.set_modulation_demod_channels(demodulators);
    page.set_parameter_value(1, page_type::enable_kind);
    page.set_parameter_value(0, page_type::mode_kind);
    page.modem_cfg_sync_slot(0, 1, 0, 0, 1, 0, -1);
}

// The list counts demodulators from zero: 2, 3, 4 appear as DEMOD 3, 4, 5, and a single 3 is shown
// as DEMOD 4 and continued with 5 and 6. Without a list, channel 0 starts at DEMOD 1 and channel 1
// at DEMOD 5. Channel 0 uses combinations FCMB1 and FCMB2, channel 1 FCMB3 and FCMB4.
TEST(mod_demod_process, each_channel_addresses_its_own_demodulators_and_combinations)
{
    const struct {
        const char *what;
        unsigned channel;
        QVector<quint16> demodulators;
        int demodulator_count;
        QStringList labels;
        const char *manual_carrier;    // the text of choosing the manual carrier
        const char *carrier_frequency; // the text of 10 kHz typed then
        const char *carrier_order;     // the text of carrier order 2 typed then
    } cases[] = {
        {"CH-2 without a list",
         1,
         {},
         8,
         {"DEMOD 5", "DEMOD 6", "DEMOD 7"},
         "FCMB3,1,7,1,0;FCMB4,1,7,-1,0;DMOD6,2",
         "DMFR6,10000",
         "FCMB3,2,7,1,0;FCMB4,2,7,-1,0;HARM6,2"},
        {"CH-1 with the list 2, 3, 4",
         0,
         {2, 3, 4},
         8,
         {"DEMOD 3", "DEMOD 4", "DEMOD 5"},
         "FCMB1,1,5,1,0;FCMB2,1,5,-1,0;DMOD4,2",
         "DMFR4,10000",
         "FCMB1,2,5,1,0;FCMB2,2,5,-1,0;HARM4,2"},
        {"a list of one element continues from it",
         0,
         {3},
         8,
         {"DEMOD 4", "DEMOD 5", "DEMOD 6"},
         "FCMB1,1,6,1,0;FCMB2,1,6,-1,0;DMOD5,2",
         "DMFR5,10000",
         "FCMB1,2,6,1,0;FCMB2,2,6,-1,0;HARM5,2"},
        {"an instrument with two demodulators lacks the third",
         0,
         {},
         2,
         {"DEMOD 1", "DEMOD 2", "DEMOD -"},
         "FCMB1,1,2,1,0;FCMB2,1,2,-1,0;DMOD2,2",
         "DMFR2,10000",
         "FCMB1,2,2,1,0;FCMB2,2,2,-1,0;HARM2,2"},
    };
    for (const auto &c : cases) {
        page_type page(nullptr, fixture::side_band_page(2, c.demodulator_count), 0);
        prepare(page, c.channel, c.demodulators);
        EXPECT_EQ(labels(page), c.labels) << c.what;
        QSignalSpy commands(&page, &page_type::command_signal);
        auto *carrier_frequency = child<QLineEdit>(page, "carrier_frequency_edit");
        EXPECT_FALSE(carrier_frequency->isEnabled()) << c.what;
        // Index 2 is the manual carrier, run on the second of the three demodulators: with labels
        // 5, 6, 7 the commands address DMOD6 and DMFR6. The combination names that carrier as
        // source 7, one above the demodulator, but with two demodulators it is 2 rather than 3.
        child<QComboBox>(page, "carrier_source_combobox")->setCurrentIndex(2);
        EXPECT_TRUE(carrier_frequency->isEnabled()) << c.what;
        fixture::type_and_return(carrier_frequency, "10kHz");
        // The carrier order belongs to both combinations and to the demodulator's harmonic, so one
        // entry rewrites FCMB3, FCMB4 and HARM6 in a single emission.
        fixture::type_and_return(child<QLineEdit>(page, "carrier_order_edit"), "2");
        ASSERT_EQ(commands.count(), 3) << c.what;
        EXPECT_EQ(commands[0][0].toString(), c.manual_carrier) << c.what;
        EXPECT_EQ(commands[1][0].toString(), c.carrier_frequency) << c.what;
        EXPECT_EQ(commands[2][0].toString(), c.carrier_order) << c.what;
    }
}

// A positive lower order becomes -1 and is sent even though -1 was already held, whereas a carrier
// order of 0 is clamped to the held 1 and nothing is sent. An upper order changes FCMB1 alone, a
// lower one FCMB2 alone, and the carrier order both.
TEST(mod_demod_process, orders_are_whole_numbers_within_range_and_the_lower_one_negative)
{
    page_type page(nullptr, fixture::side_band_page(), 0);
    prepare(page, 0);
    QSignalSpy commands(&page, &page_type::command_signal);
    QSignalSpy exchanges(&page, &page_type::modem_cfg_sync_signal);
    const fixture::typed_entry entries[] = {
        {"mod_lower_order_edit", "2", "FCMB2,1,0,-1,0", "-1"},
        {"mod_lower_order_edit", "-20000", "FCMB2,1,0,-10000,0", "-10000"},
        // A fraction is no order: refused, not cut off.
        {"mod_upper_order_edit", "2.7", nullptr, "1"},
        {"mod_upper_order_edit", "2", "FCMB1,1,0,2,0", "2"},
        // Clamped onto the order it already has: nothing changes.
        {"carrier_order_edit", "0", nullptr, "1"},
        {"carrier_order_edit", "3", "FCMB1,3,0,2,0;FCMB2,3,0,-10000,0;HARM2,3", "3"},
    };
    ASSERT_NO_FATAL_FAILURE(fixture::check_typed_entries(page, commands, std::begin(entries), std::end(entries)));
    // Every entry told the channel list, with whole orders.
    ASSERT_EQ(exchanges.count(), 4);
    // Four entries took effect: the lower order twice, the upper and the carrier order once. The
    // refused 2.7 and the unchanged carrier order told the list nothing. The values read carrier
    // source 0, order 3, upper source 0, order 2, lower order -10000, with both frequencies 0.
    EXPECT_EQ(exchanges.last(), (QList<QVariant>{0, 3, 0.0, 0, 2, 0.0, -10000}));

    // Switched off, entries are held and exchanged but not sent.
    page.set_parameter_value(0, page_type::enable_kind);
    commands.clear();
    fixture::type_and_return(child<QLineEdit>(page, "mod_upper_order_edit"), "5");
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_EQ(exchanges.count(), 5);
}

TEST(mod_demod_process, frequencies_act_only_for_manual_sources_and_are_clamped)
{
    page_type page(nullptr, fixture::side_band_page(), 0);
    prepare(page, 0);
    QSignalSpy commands(&page, &page_type::command_signal);
    auto *upper_box = child<QComboBox>(page, "mod_upper_source_combobox");
    // One upper source serves both side bands: it is the last number in FCMB1 and in FCMB2, and
    // the lower box copies it. takeFirst then empties the spy so that the frequency command can be
    // counted alone.
    upper_box->setCurrentIndex(3);
    EXPECT_EQ(commands.takeFirst()[0].toString(), "FCMB1,1,0,1,3;FCMB2,1,0,-1,3");
    EXPECT_EQ(child<QComboBox>(page, "mod_lower_source_combobox")->currentIndex(), 3);
    auto *upper = child<QLineEdit>(page, "mod_upper_frequency_edit");
    ASSERT_TRUE(upper->isEnabled());
    fixture::type_and_return(upper, "7 MHz");
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.takeFirst()[0].toString(), "DMFR2,5000000");
    EXPECT_EQ(upper->text(), "5.000MHz");
    EXPECT_EQ(child<QLineEdit>(page, "mod_lower_frequency_edit")->text(), "5.000MHz");

    upper_box->setCurrentIndex(0);
    commands.clear();
    EXPECT_FALSE(upper->isEnabled());
}

TEST(mod_demod_process, the_exchange_with_the_channel_list_runs_both_ways_without_echo)
{
    page_type page(nullptr, fixture::side_band_page(), 0);
    mod_list list(nullptr, fixture::channel_list(), 0, false);
    // The two objects are connected in both directions, so slots that emitted in turn would send
    // the values back and forth without end. They have to take values silently and leave emitting
    // to the user's own edits.
    QObject::connect(&list, &mod_list::modem_cfg_sync_signal, &page, &page_type::modem_cfg_sync_slot);
    QObject::connect(&page, &page_type::modem_cfg_sync_signal, &list, &mod_list::modem_cfg_sync_slot);
    QSignalSpy from_page(&page, &page_type::modem_cfg_sync_signal);
    QSignalSpy from_list(&list, &mod_list::modem_cfg_sync_signal);
    QSignalSpy page_commands(&page, &page_type::command_signal);
    QSignalSpy list_commands(&list, &mod_list::command_signal);

    child<QComboBox>(page, "carrier_source_combobox")->setCurrentIndex(2);
    child<QComboBox>(page, "mod_upper_source_combobox")->setCurrentIndex(4);
    EXPECT_EQ(child<QComboBox>(list, "carrier_source_combobox")->currentIndex(), 2);
    EXPECT_EQ(list.held_value(mod_list::carrier_source_entry, 0), 3);
    EXPECT_EQ(child<QComboBox>(list, "mod_upper_source_combobox")->currentIndex(), 4);

    auto *list_upper = child<QLineEdit>(list, "mod_upper_frequency_edit");
    ASSERT_TRUE(list_upper->isEnabled());
    fixture::type_and_return(list_upper, "25 kHz");
    EXPECT_EQ(child<QLineEdit>(page, "mod_upper_frequency_edit")->text(), "25.000kHz");
    EXPECT_EQ(child<QLineEdit>(page, "mod_lower_frequency_edit")->text(), "25.000kHz");

    EXPECT_EQ(from_page.count(), 2);
    EXPECT_EQ(from_list.count(), 1);
    // Both are switched off: the values moved, no command did.
    EXPECT_TRUE(page_commands.isEmpty());
    EXPECT_TRUE(list_commands.isEmpty());
}

TEST(mod_demod_process, a_lower_order_read_back_at_zero_or_above_is_put_right_even_while_off)
{
    page_type page(nullptr, fixture::side_band_page(), 0);
    prepare(page, 0);
    page.set_parameter_value(0, page_type::enable_kind);
    QSignalSpy commands(&page, &page_type::command_signal);
    QSignalSpy exchanges(&page, &page_type::modem_cfg_sync_signal);
    // The correction needs six zeros in a row. Five zeros, then -1, then five more make ten zeros
    // without a command, because the -1 starts the count afresh; the next zero is the sixth, and
    // FCMB2 goes out with -1. It is sent although the page is off, unlike a typed entry.
    for (int report = 0; report < 5; ++report)
        page.readback_parameter_value(0, page_type::lower_order_kind);
    page.readback_parameter_value(-1, page_type::lower_order_kind);
    for (int report = 0; report < 5; ++report)
        page.readback_parameter_value(0, page_type::lower_order_kind);
    EXPECT_TRUE(commands.isEmpty());
    page.readback_parameter_value(0, page_type::lower_order_kind);
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands[0][0].toString(), "FCMB2,1,0,-1,0");
    EXPECT_EQ(child<QLineEdit>(page, "mod_lower_order_edit")->text(), "-1");

    // A negative order is taken as it is.
    for (int report = 0; report < 6; ++report)
        page.readback_parameter_value(-3, page_type::lower_order_kind);
    EXPECT_EQ(child<QLineEdit>(page, "mod_lower_order_edit")->text(), "-3");
    EXPECT_EQ(commands.count(), 1);
    EXPECT_TRUE(exchanges.isEmpty());
}

// AM offers five upper sources and mode 2 offers three. The mode arrives by three routes here: set
// directly, through the slot from another panel, and by read-back. The first two refill the list
// at once, the last after its sixth report.
TEST(mod_demod_process, the_source_lists_follow_the_mode_from_any_panel)
{
    page_type page(nullptr, fixture::side_band_page(), 0);
    prepare(page, 0);
    auto *upper_box = child<QComboBox>(page, "mod_upper_source_combobox");
    EXPECT_EQ(upper_box->count(), 5);
    page.set_parameter_value(2, page_type::mode_kind);
    EXPECT_EQ(upper_box->count(), 3);
    // The channel list or the generation list switches back to AM.
    page.modem_mode_display_set_slot(0);
    EXPECT_EQ(upper_box->count(), 5);
    for (int report = 0; report < 6; ++report)
        page.readback_parameter_value(2, page_type::mode_kind);
    EXPECT_EQ(upper_box->count(), 3);
}

TEST(mod_demod_process, a_page_is_held_for_its_channel_and_exchanges_the_shown_values)
{
    page_type page(nullptr, fixture::side_band_page(), 0);
    prepare(page, 0);
    QSignalSpy commands(&page, &page_type::command_signal);
    QSignalSpy exchanges(&page, &page_type::modem_cfg_sync_signal);
    const QMap<QString, QString> stored{{"mod_carrier_source", "3"},    {"mod_carrier_order", "4"},
                                        {"mod_lower_order", "2"},       {"mod_upper_frequency", "-5"},
                                        {"mod_upper_order", "1;SMOD0"}, {"mod_upper_source", "2"}};
    // The page belongs to channel 1 while channel 0 is shown, so the visible order stays, yet the
    // exchange signal still goes out. It carries channel 0's values as prepare left them, not the
    // stored ones.
    page.apply_page_settings(stored, 1);
    EXPECT_EQ(child<QLineEdit>(page, "carrier_order_edit")->text(), "1");
    ASSERT_EQ(exchanges.count(), 1);
    EXPECT_EQ(exchanges[0], (QList<QVariant>{0, 1, 0.0, 0, 1, 0.0, -1}));

    page.set_channel(1);
    // The stored 3 is a source number, not a position in the box: source 3 is the manual carrier
    // at index 2.
    EXPECT_EQ(child<QComboBox>(page, "carrier_source_combobox")->currentIndex(), 2);
    EXPECT_EQ(child<QLineEdit>(page, "carrier_order_edit")->text(), "4");
    // A stored lower order is taken without the sign rule.
    EXPECT_EQ(child<QLineEdit>(page, "mod_lower_order_edit")->text(), "2");
    // Values outside their range or not numbers are left out.
    EXPECT_EQ(child<QLineEdit>(page, "mod_upper_order_edit")->text(), "0");
    EXPECT_TRUE(commands.isEmpty());
}

} // namespace

// The diagram behind the page draws each source (upper, carrier, lower) as a
// filled rounded block: the source list lies on the block, both its ends
// with block around them, and the source's caption stays clear of the list.
TEST(mod_demod_process, source_lists_lie_inside_their_blocks_of_the_diagram)
{
    page_type page(nullptr, fixture::side_band_page(), 0);
    prepare(page, 0);
    // Converting to RGB32 drops transparency, so pixels compare by colour alone. A resource that
    // cannot be loaded gives a null image, which the assertion below catches before a pixel is
    // sampled.
    const QImage diagram = QImage(QStringLiteral(":/modem/icon/modem/am_fm.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(diagram.isNull());
    const QRgb block_fill = diagram.pixel(10, 90); // just inside the upper block's corner
    const struct {
        const char *box;
        const char *caption;
    } sources[] = {
        {"mod_upper_source_combobox", "source_page_label"},
        {"carrier_source_combobox", "source_page_label_2"},
        {"mod_lower_source_combobox", "source_page_label_5"},
    };
    for (const auto &s : sources) {
        SCOPED_TRACE(s.box);
        // The box's position is used directly as image coordinates, which holds only while the
        // diagram is drawn unscaled from the origin of the box's parent. Moving a list or
        // redrawing the picture needs the other changed to match.
        const QRect box = child<QComboBox>(page, s.box)->geometry();
        // right() and bottom() of a QRect name the last pixel inside, so adding 2 lands on the
        // second pixel outside, just as left() - 2 does. A box from x 10, 50 wide, ends at 59 and
        // is sampled at 8 and 61.
        for (const QPoint &beside : {QPoint(box.left() - 2, box.center().y()), QPoint(box.right() + 2, box.center().y()),
                                     QPoint(box.center().x(), box.top() - 2), QPoint(box.center().x(), box.bottom() + 2)})
            EXPECT_EQ(diagram.pixel(beside), block_fill) << "at " << beside.x() << "," << beside.y();
        EXPECT_FALSE(child<QLabel>(page, s.caption)->geometry().intersects(box));
    }
}
