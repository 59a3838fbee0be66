// The PID settings pages against the DA2011 description: which commands a
// page becomes and in what order, which stored values are refused, and a
// save and load through the settings store.

#include "tools/pid/pid_settings_pages.h"
#include "tools/pid/pid_ui_manager.h"

#include "tests/common/edited_instrument.h"
#include "tests/tools/pid/pid_test_support.h"

#include "model/sqlite.h"

#include <gtest/gtest.h>

namespace {

using c = pid_control;
using page_map = QMap<QString, QString>;

const page_map factory_page = {
    {"ainput_source", "AUXIN1"}, {"aoutput_source", "AUXOUT1"}, {"set_point", "1.0"},
    {"up_limit", "2.0"},         {"down_limit", "-2.0"},        {"offset", "0.0"},
    {"pid_p", "0.1"},            {"pid_i", "0.01"},             {"pid_d", "0.0"},
    {"integral_up_limit", "2.0"}, {"integral_down_limit", "-2.0"}, {"filter_bw", "0.0"},
    {"sample_interval", "0"},    {"enable", "0"},
};

// The factory page for PID 2: the sources by their positions in the DA2011's
// lists (AUXOUT1 is 1: an "empty" placeholder comes first), keys in order
// and the switch last. Every value passes its rule, the filter bandwidth of
// 0 (no filter) included.
const char factory_commands[] = "*PID2,2,32;*PID2,3,1;*PID2,11,-2;*PID2,9,0;*PID2,15,-2;*PID2,14,2;*PID2,13,0;"
                                "*PID2,8,0;*PID2,7,0.01;*PID2,6,0.1;*PID2,4,0;*PID2,12,1;*PID2,10,2;*PID2,1,0;";

class pid_pages_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clear_pid_store();
        edited_instrument instrument("da2011_capability.json");
        ASSERT_TRUE(model.take_description());
    }

    pid_ui_manager model;
    pid_settings_pages pages{model};
};

TEST_F(pid_pages_test, a_page_becomes_its_commands_in_key_order_with_the_switch_last)
{
    EXPECT_EQ(pages.commands_of(factory_page, 1), QString::fromLatin1(factory_commands));
    EXPECT_FALSE(log_text().contains("not a valid value")) << log_text().toStdString();

    page_map enabled = factory_page;
    enabled["enable"] = "1";
    enabled["filter_bw"] = "250";
    const QString text = pages.commands_of(enabled, 0);
    EXPECT_TRUE(text.endsWith("*PID1,12,1;*PID1,10,2;*PID1,1,1;")) << text.toStdString();
    EXPECT_TRUE(text.contains("*PID1,2,32;*PID1,3,1;*PID1,11,-2;*PID1,9,250;*PID1,15,-2;")) << text.toStdString();
}

TEST_F(pid_pages_test, the_factory_pages_in_the_store_load_as_their_commands)
{
    const QString text = pages.load(QStringLiteral("defalut"));
    EXPECT_EQ(text.count("*PID1,"), 14);
    EXPECT_EQ(text.count("*PID4,"), 14);
    EXPECT_TRUE(text.contains(QString::fromLatin1(factory_commands))) << text.toStdString();
}

struct refused_case {
    const char *key;
    const char *value;
    const char *parameter; // the command prefix that must not appear
};

const refused_case refused_cases[] = {
    {"ainput_source", "AUXIN9", "*PID1,2,"},
    {"ainput_source", "", "*PID1,2,"},
    {"aoutput_source", "AUXOUT9", "*PID1,3,"},
    {"sample_interval", "19", "*PID1,4,"},
    {"sample_interval", "-1", "*PID1,4,"},
    {"enable", "2", "*PID1,1,"},
    {"pid_p", "abc", "*PID1,6,"},
    {"pid_i", "-0.5", "*PID1,7,"},
    {"set_point", "10.5", "*PID1,12,"},
    {"set_point", "1;*RST", "*PID1,12,"},
    {"offset", "nan", "*PID1,13,"},
};

TEST_F(pid_pages_test, a_value_the_description_does_not_allow_is_skipped_and_logged)
{
    for (const refused_case &r : refused_cases) {
        SCOPED_TRACE(std::string(r.key) + " = \"" + r.value + "\"");
        page_map page = factory_page;
        page[QString::fromLatin1(r.key)] = QString::fromLatin1(r.value);
        const QString text = pages.commands_of(page, 0);
        EXPECT_FALSE(text.contains(QString::fromLatin1(r.parameter))) << text.toStdString();
        EXPECT_FALSE(text.contains(",-1;")) << text.toStdString();
        EXPECT_FALSE(text.contains("RST"));
        EXPECT_EQ(text.count(';'), 13) << "the other settings still go out";
        EXPECT_TRUE(log_text().contains(QStringLiteral("key %1 holds \"%2\", not a valid value; skipped")
                                            .arg(QString::fromLatin1(r.key), QString::fromLatin1(r.value))));
    }
}

// Saved from the store with every digit, loaded back as the same commands.
TEST_F(pid_pages_test, saved_pages_load_back_as_the_stored_values)
{
    store_pid(c::input_source, 33, 0); // AUXIN2
    store_pid(c::output_source, 5, 0); // Osc1 Freq
    store_pid(c::sample_interval, 12, 0);
    store_pid(c::p, 1234567.891, 0);
    store_pid(c::set_point, -0.000123456789012, 0);
    store_pid(c::filter_bw, 2.5e-3, 0);
    store_pid(c::enable, 1, 0);
    store_pid(c::i, 0.5, 3);

    ASSERT_TRUE(pages.save(QStringLiteral("bench A")));
    const page_map saved = sqlite_instance()->page_load("DA2011", "0", "pid", "pid", "bench A");
    EXPECT_EQ(saved.value("ainput_source"), QStringLiteral("AUXIN2"));
    EXPECT_EQ(saved.value("aoutput_source"), QStringLiteral("Osc1 Freq"));
    EXPECT_EQ(saved.value("pid_p"), QStringLiteral("1234567.891"));
    EXPECT_EQ(saved.value("set_point"), QStringLiteral("-0.000123456789012"));
    EXPECT_EQ(saved.size(), 14);

    const QString text = pages.load(QStringLiteral("bench A"));
    EXPECT_TRUE(text.startsWith("*PID1,2,33;*PID1,3,5;*PID1,11,0;*PID1,9,0.0025;")) << text.toStdString();
    EXPECT_TRUE(text.contains("*PID1,6,1234567.891;*PID1,4,12;*PID1,12,-0.000123456789012;*PID1,10,0;*PID1,1,1;"
                              "*PID2,"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("*PID4,7,0.5;")) << text.toStdString();
}

// An instrument that reports output source 0, its "empty" placeholder,
// has its PID output routed nowhere: the page names it, and loading it
// routes the output nowhere again, without a warning.
TEST_F(pid_pages_test, an_output_source_on_the_placeholder_round_trips)
{
    store_pid(c::output_source, 0, 1);
    ASSERT_TRUE(pages.save(QStringLiteral("bench B")));
    EXPECT_EQ(sqlite_instance()->page_load("DA2011", "1", "pid", "pid", "bench B").value("aoutput_source"),
              QStringLiteral("empty"));
    const QString text = pages.load(QStringLiteral("bench B"));
    EXPECT_TRUE(text.contains("*PID2,3,0;")) << text.toStdString();
    EXPECT_FALSE(log_text().contains("not a valid value")) << log_text().toStdString();
}

TEST_F(pid_pages_test, a_user_without_pages_loads_no_commands)
{
    EXPECT_EQ(pages.load(QStringLiteral("nobody")), QString());
}

} // namespace
