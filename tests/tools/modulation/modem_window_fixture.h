#pragma once

// The modulation window built from the two-channel capability fixture under
// the model name a test gives, dockable in a tab pane, with the parameter store cleared of
// what the window reads and a writer that puts values into the store as
// the instrument's configuration blocks do.

#include "tests/common/edited_instrument.h"
#include "tools/modulation/modem_manager.h"
#include "tools/modulation/modem_ui_manager.h"

#include "model/device_state_store.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>
#include <QTabWidget>

#include <memory>

class modem_store
{
public:
    // Every modulation value and every lock-in value the window reads back
    // is 0, and the newest demodulator record is all zeros.
    void clear();
    void modem_int(int code, int channel, int value);
    void modem_real(int code, int channel, double value);
    void lock_in_int(int code, int index, int record, int value);
    void lock_in_real(int code, int index, int record, double value);
    void record(const rxy_measure_info_t &record);
    // A configuration block came in: the store holds what the instrument
    // reported, and a window may save its pages from it.
    void report_block() { store.count_config_block(); }

    int modem_int(int code, int channel) const;
    int lock_in_int(int code, int index, int record) const;

private:
    device_state_store store;
};

// The model name and the modulation sections (1 or 2) of the fixture.
edited_instrument::edit_function modulation_instrument(const char *model, int sections = 2);

class modem_window_test : public ::testing::Test
{
protected:
    void SetUp() override { store.clear(); }

    // The process-wide description for the next rebuild.
    void describe(const char *model, int sections = 2);
    // A new window, rebuilt for the description; `reported`: the instrument's
    // first configuration block follows and a tick shows what the store holds.
    void build(const char *model = "ZI2012", int sections = 2, bool reported = true);
    // Docked, the window refreshes on its ticks.
    void dock() { tabs.addTab(window.get(), QStringLiteral("Mod")); }
    void tick(int times = 1);
    // The command texts the window has sent since the last call.
    QStringList take_commands();

    modem_ui_manager *model() const { return window->model(); }
    template <typename widget_type> static widget_type *child(const QObject *parent, const char *name)
    {
        return parent->findChild<widget_type *>(QString::fromLatin1(name));
    }

    modem_store store;
    std::unique_ptr<edited_instrument> instrument;
    QTabWidget tabs;
    std::unique_ptr<modem_manager> window;
    std::unique_ptr<QSignalSpy> sent;
};
