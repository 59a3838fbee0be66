// Every caption, label and button text of the panels fits the room its widget
// gives it, in the fonts the program draws the forms' families with, for
// both model families' descriptions and that of two inputs and outputs.

#include "panels/demodulator_list.h"
#include "panels/demodulator_process.h"
#include "panels/equation_process.h"
#include "panels/multi_freq_list.h"
#include "panels/multi_freq_process.h"
#include "panels/osci_list.h"
#include "panels/osci_process.h"
#include "panels/ref_in_list.h"
#include "panels/ref_in_process.h"
#include "panels/sample_rate_list.h"
#include "panels/sample_rate_process.h"
#include "panels/signal_in_list.h"
#include "panels/signal_in_process.h"
#include "panels/sine_out_list.h"
#include "panels/sine_out_process.h"
#include "tests/common/text_fit_walker.h"
#include "tests/panels/fixture_panels.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>

namespace {

// Builds every panel for every description, shows it and measures its texts. Where a panel starts
// in a state that hides some texts or shows other ones, its builder first sets the value that
// brings them up.
TEST(panel_texts, every_text_fits_its_widget)
{
    // Builders rather than finished widgets, because each panel has to be made anew from each
    // description. QWidget is enough as the common type: the loop below only shows and measures.
    const std::function<std::unique_ptr<QWidget>(const fixture_panels &)> panels[] = {
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<demodulator_list>(nullptr, f.demodulator_rows(), f.model(), false);
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            // The local keeps its concrete type so that the setter can be called; the return then
            // converts it to a QWidget pointer.
            auto page = std::make_unique<demodulator_process>(nullptr, f.demodulator_page(), 7, f.model(), false);
            const int released = 0;
            page->set_parameter_value(&released, 8);
            return page;
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<equation_process>(nullptr, f.equation_page(), 3);
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<osci_list>(nullptr, f.oscillator(), 0);
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            // A new page shows external mode; setting the mode to 1 brings up the internal side,
            // while the list panel above is measured in its initial external mode.
            auto page = std::make_unique<osci_process>(nullptr, f.oscillator(), 1);
            const int internal = 1;
            page->set_parameter_value(&internal, 0);
            return page;
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<multi_freq_list>(nullptr, f.manual_frequency_rows());
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<multi_freq_process>(nullptr, f.manual_frequency_page(0), 7);
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<ref_in_list>(nullptr, f.reference_input(), 1, true);
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<ref_in_process>(nullptr, f.reference_input(), 1, true);
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<sample_rate_list>(nullptr, f.trigger_rows());
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<sample_rate_process>(nullptr, f.trigger_page(), 0);
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            // The last argument is true here and for the other signal input and sine output
            // panels, while the convention tests build them with false.
            return std::make_unique<signal_in_list>(nullptr, f.signal_input_rows(), 1, true);
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<signal_in_process>(nullptr, f.signal_input_page(false), 1, true);
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            // The demodulator view showing a source that is no signal input.
            auto page = std::make_unique<signal_in_process>(nullptr, f.signal_input_page(true), 0, true);
            // Offered as kind 1, before the page is shown, so the measured texts are those for
            // this source.
            const int aux_input = 4;
            page->set_parameter_value(&aux_input, 1);
            return page;
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            // Switched on through kind 2, so that the panel is measured in its "on" state.
            auto panel = std::make_unique<sine_out_list>(nullptr, f.sine_output(0), 0, true);
            const int on = 1;
            panel->set_parameter_value(&on, 2);
            return panel;
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<sine_out_process>(nullptr, f.sine_output(0), 0, true);
        },
    };
    for (const char *fixture_name : {"da2011_capability.json", "va2041_capability.json", "zi2012_capability.json"}) {
        // Lives for the whole inner loop and so outlasts each panel built from it.
        const fixture_panels fixture(fixture_name);
        ASSERT_TRUE(fixture.parsed);
        for (const auto &make : panels) {
            const std::unique_ptr<QWidget> panel = make(fixture);
            // All panels fail at the same few lines, so the trace adds the description and the
            // panel's object name to the message.
            SCOPED_TRACE(fixture_name + std::string(" ") + panel->objectName().toStdString());
            panel->show();
            // Waits until the window is really on screen, since layouts give the widgets their
            // final sizes only when shown; measured earlier, the room would be wrong.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
            // Guards the check below: if the walker found no texts at all, nothing could be
            // clipped and the panel would pass unmeasured.
            EXPECT_FALSE(shown_texts(panel.get()).isEmpty());
            // Names the texts that do not fit, so a failure says which ones they are.
            const QString clipped = clipped_texts(panel.get());
            EXPECT_TRUE(clipped.isEmpty()) << clipped.toStdString();
        }
    }
}

} // namespace
