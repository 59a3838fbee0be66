// The device window on its own: identity fields, the interface selector,
// the collapsible sections, the rebuilt preset panel and the app's event
// records.

#include "shell/config_save_load.h"
#include "shell/device_information_app.h"
#include "shell/maker_website.h"

#include "model/device_state_store.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

namespace {

// Writes through a store object that dies at the closing brace, yet the window shows the values
// later without being handed any store. The strings therefore live in state shared by the store
// objects and outlast this call. Indices 0, 1 and 2 are model, version and serial.
void set_identity(const QString &model, const QString &version, const QString &serial)
{
    device_state_store store;
    store.set_device_string(model, 0);
    store.set_device_string(version, 1);
    store.set_device_string(serial, 2);
}

class device_window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared identity carries over from one test to the next in the same process, so it is
        // put back before the window is built. Without this, a model set by an earlier test would
        // appear in the first-show expectations.
        set_identity(QStringLiteral("No Instrument"), QString(), QString());
        app = std::make_unique<device_information_app>(nullptr);
        app->resize(1345, 400);
    }

    // Hiding comes first because show() on a visible widget delivers no new show event, and the
    // fields are refreshed only on a show.
    void show_again()
    {
        app->hide();
        app->show();
        // The panel of the last show goes on the next event-loop pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The name must belong to a child of the requested type: findChild returns null otherwise, and
    // callers dereference the result at once. The QWidget default is enough for checks of width,
    // visibility and enabled state.
    template <typename widget_type = QWidget>
    widget_type *find(const char *name) const
    {
        return app->findChild<widget_type *>(QString::fromLatin1(name));
    }

    QString line_text(const char *name) const { return find<QLineEdit>(name)->text(); }

    std::unique_ptr<device_information_app> app;
};

TEST_F(device_window, first_show_without_an_instrument)
{
    app->show();
    EXPECT_EQ(line_text("instrument_model_edit"), "No Instrument");
    EXPECT_EQ(line_text("serial_number_edit"), "");
    EXPECT_EQ(find<QTextEdit>("revision_edit")->toPlainText(), "");
    EXPECT_EQ(find<QComboBox>("communication_model_combobox")->currentText(), "USB2.0");
    EXPECT_FALSE(find("network_widget")->isVisible());
    EXPECT_EQ(line_text("manufacturer_edit"), "Veltro Scientific Instruments");
    for (const char *name : {"manufacturer_edit", "instrument_model_edit", "serial_number_edit", "revision_edit",
                             "mac_address_edit"})
        EXPECT_FALSE(find(name)->isEnabled()) << name;

    auto *logo = find<QLabel>("website_link_label");
    EXPECT_TRUE(logo->openExternalLinks());
    // The expected link is built from the same constant the window uses, so a changed address
    // needs no edit here, while a logo without a link still fails.
    EXPECT_TRUE(logo->text().contains(QStringLiteral("href=\"%1\"").arg(QLatin1String(maker_website_url))));
    EXPECT_TRUE(logo->text().contains(":/logo/icon/logo/KTX_LOGO_About.png"));

    auto *panel = app->findChild<config_save_load *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->listed_users().isEmpty());
}

// Identity strings are instrument text: shown as typed, never as markup, and
// only as the store holds them when the window is shown.
TEST_F(device_window, identity_appears_as_plain_text_at_the_next_show)
{
    app->show();
    // Written while the window is visible: the field must keep the old model until the next show,
    // because the store does not push changes into it.
    set_identity(QStringLiteral("DA2011"), QStringLiteral("<b>2.3.1</b>\n&amp;"), QStringLiteral("<i>SN7</i>"));
    EXPECT_EQ(line_text("instrument_model_edit"), "No Instrument");

    show_again();
    EXPECT_EQ(line_text("instrument_model_edit"), "DA2011");
    EXPECT_EQ(line_text("serial_number_edit"), "<i>SN7</i>");
    // A field filled as rich text would drop the tags and turn "&amp;" into "&", so getting the
    // exact source string back proves the text was set as plain.
    EXPECT_EQ(find<QTextEdit>("revision_edit")->toPlainText(), "<b>2.3.1</b>\n&amp;");
}

TEST_F(device_window, interface_returns_to_usb_at_each_show_and_keeps_typed_addresses)
{
    app->show();
    // The pointer is used again after show_again(), so a show must reset this selector in place.
    // Only the preset panel is rebuilt.
    auto *selector = find<QComboBox>("communication_model_combobox");
    selector->setCurrentIndex(1);
    EXPECT_TRUE(find("network_widget")->isVisible());
    find<QLineEdit>("ip_address_edit")->setText("10.0.0.7");

    show_again();
    EXPECT_EQ(selector->currentText(), "USB2.0");
    EXPECT_FALSE(find("network_widget")->isVisible());
    selector->setCurrentIndex(1);
    EXPECT_EQ(line_text("ip_address_edit"), "10.0.0.7");
    EXPECT_TRUE(find("network_widget")->isVisible());
}

TEST_F(device_window, each_section_folds_to_its_caption_and_back_to_its_width)
{
    // One row per section: the object names of its parts, the caption shown when folded and the
    // open width in pixels. The last row mixes status and save_load names, and both belong to the
    // same section.
    const struct {
        const char *button;
        const char *section;
        const char *title;
        const char *strip;
        const char *caption;
        const char *name;
        int width;
    } sections[] = {
        {"information_button", "information_widget", "information_label", "min_information_widget",
         "information_title_zoom_quickwidget", "Information", 300},
        {"presets_button", "presets_widget", "presets_label", "min_presets_widget", "presets_title_zoom_quickwidget",
         "Presets", 225},
        {"communication_button", "communication_widget", "communication_label", "min_communication_widget",
         "communication_title_zoom_quickwidget", "Communication", 300},
        {"status_button", "status_widget", "status_label", "min_status_widget", "save_load_title_zoom_quickwidget",
         "Save&Load", 225},
    };
    app->show();
    for (const auto &s : sections) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(find(s.section)->width(), s.width);
        find<QToolButton>(s.button)->click();
        EXPECT_EQ(find(s.section)->width(), 30);
        EXPECT_FALSE(find(s.title)->isVisible());
        EXPECT_TRUE(find(s.strip)->isVisible());
        // rootObject() is null when the QML source did not load, so this stops the test before the
        // property read.
        QQuickItem *caption = find<QQuickWidget>(s.caption)->rootObject();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->property("text").toString(), s.name);
        // The other sections keep their state.
        for (const auto &other : sections) {
            // Rows are compared by address. With Presets folded to 30, for example, the others
            // must still measure 300, 300 and 225.
            if (&other != &s) {
                EXPECT_EQ(find(other.section)->width(), other.width) << other.name;
            }
        }
        // The second click also restores the starting state, so the next row again finds every
        // section open.
        find<QToolButton>(s.button)->click();
        EXPECT_EQ(find(s.section)->width(), s.width);
        EXPECT_TRUE(find(s.title)->isVisible());
        EXPECT_FALSE(find(s.strip)->isVisible());
    }
}

TEST_F(device_window, every_show_leaves_one_panel_and_one_spacer)
{
    app->show();
    for (int i = 0; i < 5; ++i)
        show_again();
    // Six shows have happened by now. A replaced panel stays a child until its deferred deletion
    // runs, which is why show_again() flushes those events before this count.
    EXPECT_EQ(app->findChildren<config_save_load *>().size(), 1);
    auto *layout = find<QWidget>("save_load_widget")->findChild<QGridLayout *>("gridLayout_3");
    ASSERT_NE(layout, nullptr);
    // The two items are the panel in row 0 and the spacer in row 1. A show that added a spacer
    // without removing the old one would raise the count.
    EXPECT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAtPosition(0, 0)->widget(), app->findChild<config_save_load *>());
    EXPECT_NE(layout->itemAtPosition(1, 0)->spacerItem(), nullptr);
}

TEST_F(device_window, each_preset_event_leaves_as_one_record_of_sender_five)
{
    QSignalSpy records(app.get(), &device_information_app::app_event_signal_send);
    emit app->device_info_event_signal({app_event_config_load, QStringLiteral("p1")});
    emit app->device_info_event_signal({app_event_config_save, QStringLiteral("p2")});
    // No event loop runs between the emits and this check, so the relay has to be synchronous, and
    // the two events must not be merged into one record.
    ASSERT_EQ(records.size(), 2);
    const auto first = records.at(0).at(0).value<app_config_signal_info_t>();
    EXPECT_EQ(first.type, 5);
    EXPECT_EQ(first.events, app_event_list({{app_event_config_load, "p1"}}));
    const auto second = records.at(1).at(0).value<app_config_signal_info_t>();
    // The list holds p2 alone, so the relay must start a fresh list for each record instead of
    // appending to the last one.
    EXPECT_EQ(second.events, app_event_list({{app_event_config_save, "p2"}}));
}

} // namespace
