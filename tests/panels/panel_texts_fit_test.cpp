// Every caption, label and button text of the panels fits the room its widget
// gives it, in the fonts the program draws the forms' families with, for
// both model families' descriptions.

#include "panels/demodulator_list.h"
#include "panels/demodulator_process.h"
#include "panels/equation_process.h"
#include "panels/multi_freq_list.h"
#include "panels/multi_freq_process.h"
#include "panels/osci_list.h"
#include "panels/osci_process.h"
#include "tests/common/text_fit_walker.h"
#include "tests/panels/fixture_panels.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>

namespace {

TEST(panel_texts, every_text_fits_its_widget)
{
    const std::function<std::unique_ptr<QWidget>(const fixture_panels &)> panels[] = {
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
            return std::make_unique<demodulator_list>(nullptr, f.demodulator_rows(), f.model(), false);
        },
        [](const fixture_panels &f) -> std::unique_ptr<QWidget> {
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
    };
    for (const char *fixture_name : {"da2011_capability.json", "va2041_capability.json"}) {
        const fixture_panels fixture(fixture_name);
        ASSERT_TRUE(fixture.parsed);
        for (const auto &make : panels) {
            const std::unique_ptr<QWidget> panel = make(fixture);
            SCOPED_TRACE(fixture_name + std::string(" ") + panel->objectName().toStdString());
            panel->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
            EXPECT_FALSE(shown_texts(panel.get()).isEmpty());
            const QString clipped = clipped_texts(panel.get());
            EXPECT_TRUE(clipped.isEmpty()) << clipped.toStdString();
        }
    }
}

} // namespace
