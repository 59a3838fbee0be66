/*
 * Runs fixed reply texts and port-list texts through the identity functions and compares the
 * results with tables. Each reply goes through the separate lookups for model name, family code
 * and instrument presence, and then through the combined parse, whose code must agree with the
 * separate lookup. The port test checks that leading blanks are skipped and that the name ends at
 * the next blank.
 */
#include <gtest/gtest.h>

#include "model/instrument_identity.h"

#include <string>

TEST(instrument_identity, replies_split_into_version_serial_model_and_family)
{
    struct {
        const char *reply;
        // Can differ from the identifier in the text: "Tavik LX20 ZI2012" reports QZ1201, while
        // its code 7 is still the one ZI2012 has.
        const char *model;
        // 0 goes with a missing identifier and also with a named model that has no family, such as
        // QZ1201.
        int code;
        // Version, serial and model, in that order. A missing part stays as an empty string so the
        // positions hold; with code 0 the whole list is empty.
        QStringList texts;
    } const cases[] = {
        {"", "No Instrument", 0, {}},
        {"Korva Doved VA2041 Ver:1.3.4 SN:A12345", "VA2041", 2, {"1.3.4", "A12345", "VA2041"}},
        {"VA2041", "VA2041", 2, {"", "", "VA2041"}},
        {"DA2011,Ver1.0-rc_2,SN:77", "DA2011", 6, {"1.0-rc_2", "77", "DA2011"}},
        {"DA2011 Version 2", "DA2011", 6, {"2", "", "DA2011"}},
        {"DA2011 Version:2.1", "DA2011", 6, {"2.1", "", "DA2011"}},
        {"DA2011 Version", "DA2011", 6, {"", "", "DA2011"}}, // no "sion" from the keyword
        {"DA2011B Ver:1", "DA2011B", 0, {}},
        {"QZ1201", "QZ1201", 0, {}},
        {"ZI2012 SN:B9", "ZI2012", 7, {"", "B9", "ZI2012"}},
        {"ZA2042", "ZA2042", 3, {"", "", "ZA2042"}},
        {"QZ2022", "QZ2022", 9, {"", "", "QZ2022"}},
        {"QZ1301", "QZ1301", 12, {"", "", "QZ1301"}},
        {"DA2011 then ZI2012", "DA2011", 6, {"", "", "DA2011"}}, // leftmost identifier
        {"va2041 ver:1", "No Instrument", 0, {}},                 // case-sensitive
        {"Tavik LX40 Ver:3", "QZ3001", 0, {}},
        {"Tavik LX20 ZI2012 Ver:2.0 SN:X1", "QZ1201", 7, {"2.0", "X1", "QZ1201"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        const QString reply = QString::fromUtf8(c.reply);
        EXPECT_EQ(instrument_model_id(reply).toStdString(), c.model);
        EXPECT_EQ(model_family_code(reply), c.code);
        // Known to this program or not, a model or brand names an instrument.
        EXPECT_EQ(names_an_instrument(reply), std::string(c.model) != "No Instrument");
        const instrument_identity_t identity = instrument_identity_parse(reply);
        EXPECT_EQ(identity.family_code, c.code);
        EXPECT_EQ(identity.texts, c.texts);
    }
}

TEST(instrument_identity, port_name_is_the_leading_token_of_the_list_text)
{
    struct {
        const char *text;
        const char *port;
    } const cases[] = {
        {"COM3 -> DA2011", "COM3"},
        {"ttyACM0", "ttyACM0"},
        {"ttyUSB1 VA2041 Ver:1.3.4", "ttyUSB1"},
        {"/dev/pts/4 (test)", "/dev/pts/4"},
        {"  ttyACM2 x", "ttyACM2"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(extract_port_name(QString::fromUtf8(c.text)).toStdString(), c.port);
    }
}
