#pragma once

// The user's first step in an end-to-end test: on the instrument page, the
// card of the instrument found on USB, and its connect button clicked.

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "shell/instrument_type_widget.h"
#include "shell/main_windos_widget_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

// A main window whose serial driver lists `port` (the simulated
// instrument's terminal), so that once shown it finds the instrument on USB.
inline std::unique_ptr<main_window> main_window_listing(const QString &port)
{
    auto window = std::make_unique<main_window>();
    window->initializations()->link_controller()->device_manager()->transport().serial_driver()
        .add_listed_port_for_tests(port);
    return window;
}

// The main window's upper and lower work-space panes, where the tool windows dock.
inline QTabWidget *upper_pane(const main_window &window)
{
    return window.findChild<QTabWidget *>(QStringLiteral("top_multiple_work_space_tab_widget"));
}

inline QTabWidget *lower_pane(const main_window &window)
{
    return window.findChild<QTabWidget *>(QStringLiteral("bottom_multiple_work_space_tab_widget"));
}

// The instrument page's card of the instrument on USB, or null while none is listed.
inline instrument_type_widget *usb_card(const main_window &window)
{
    for (instrument_type_widget *card : window.page_manager()->cards()) {
        if (!card->usb_port().isEmpty())
            return card;
    }
    return nullptr;
}

// The card of an instrument found on the network, or null while none is listed.
inline instrument_type_widget *network_card(const main_window &window)
{
    for (instrument_type_widget *card : window.page_manager()->cards()) {
        if (card->usb_port().isEmpty())
            return card;
    }
    return nullptr;
}

// Waits up to `discovery_wait_ms` for the card `find` gives and clicks its
// connect button; false when no such card was listed by then.
template <typename card_finder>
bool click_connect_on(const main_window &window, card_finder find, int discovery_wait_ms)
{
    if (!QTest::qWaitFor([&] { return find(window) != nullptr; }, discovery_wait_ms))
        return false;
    QTest::mouseClick(find(window)->template findChild<QPushButton *>(QStringLiteral("instrument_connect_button")),
                      Qt::LeftButton);
    return true;
}

// Clicks the USB card's connect button once it is listed.
inline bool connect_over_usb(const main_window &window, int discovery_wait_ms)
{
    return click_connect_on(window, usb_card, discovery_wait_ms);
}

// Clicks the network card's connect button once it is listed.
inline bool connect_over_network(const main_window &window, int discovery_wait_ms)
{
    return click_connect_on(window, network_card, discovery_wait_ms);
}
