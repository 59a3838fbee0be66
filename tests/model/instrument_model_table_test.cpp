/*
 * Checks the model table from every direction it can be entered: by family code, by exact name, by
 * a name inside a reply, and by settings family. The first test walks codes 1 to 12 and requires
 * the lookups to meet at the same row; the others pin the fallback row, the channel-number flags,
 * and the order of families and members.
 */
#include <gtest/gtest.h>

#include "model/instrument_identity.h"
#include "model/instrument_model_table.h"
#include "model/sqlite.h"

// The identity, the settings store and the stream read one table; a model
// must come out the same whichever way it is looked up.
TEST(instrument_model_table, every_family_code_names_one_model_that_every_lookup_agrees_on)
{
    for (qint32 code = 1; code <= 12; ++code) {
        SCOPED_TRACE(code);
        const instrument_model_t *row = instrument_model_by_code(code);
        // Fatal, because the row is dereferenced right after.
        ASSERT_NE(row, nullptr);
        const QString name = QString::fromLatin1(row->name);
        // Compares addresses, so the name lookup has to return the table's own row and not an
        // equal copy.
        EXPECT_EQ(&instrument_model_of(name), row);
        EXPECT_EQ(model_family_code(QStringLiteral("Lockin %1 Ver:1 SN:1").arg(name)), code);
        // Lower case is accepted here, unlike in instrument_model_of, where "da2011" gets the
        // fallback row.
        EXPECT_EQ(normalize_model(name.toLower()), QString::fromLatin1(row->settings_family));
        EXPECT_EQ(row->frame_variant == 0, row->demodulator_count == 6);
        // A model with an empty settings family must not turn up as a member of one, so both sides
        // are false for it.
        EXPECT_EQ(instrument_settings_family_members(normalize_model(name)).contains(name),
                  !normalize_model(name).isEmpty());
    }
    EXPECT_EQ(instrument_model_by_code(0), nullptr);
    EXPECT_EQ(instrument_model_by_code(13), nullptr);
}

TEST(instrument_model_table, models_outside_the_table_read_as_eight_demodulator_instruments_without_a_family)
{
    // Names match exactly: a suffix, another case or a leading blank is enough to miss the row.
    for (const char *model : {"", "No Instrument", "DA2011A", "da2011", "QZ1201", " VA2041"}) {
        SCOPED_TRACE(model);
        const instrument_model_t &row = instrument_model_of(QString::fromLatin1(model));
        EXPECT_EQ(row.family_code, 0);
        EXPECT_STREQ(row.settings_family, "");
        EXPECT_EQ(row.frame_variant, 2);
        EXPECT_EQ(row.demodulator_count, 8);
        EXPECT_FALSE(row.inputs_indexed);
        EXPECT_FALSE(row.outputs_indexed);
    }
}

// Which commands carry a channel number: signal inputs on ZI2012 only, sine
// outputs and modulation on ZI2012 and ZA2042.
TEST(instrument_model_table, channel_numbers_in_commands_follow_the_model)
{
    for (qint32 code = 1; code <= 12; ++code) {
        const instrument_model_t *row = instrument_model_by_code(code);
        ASSERT_NE(row, nullptr);
        const QString name = QString::fromLatin1(row->name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(row->inputs_indexed, name == QLatin1String("ZI2012"));
        EXPECT_EQ(row->outputs_indexed, name == QLatin1String("ZI2012") || name == QLatin1String("ZA2042"));
    }
}

TEST(instrument_model_table, settings_families_open_in_order_with_their_members)
{
    // List equality includes order, so reordering the families or their members fails here.
    EXPECT_EQ(instrument_settings_families(), QStringList({"DA2011", "VA2041"}));
    EXPECT_EQ(instrument_settings_family_members("DA2011"), QStringList({"DA2011", "ZI2012", "QZ2021", "QZ2022"}));
    EXPECT_EQ(instrument_settings_family_members("VA2041"), QStringList({"QZ2031", "VA2041", "ZA2042", "QZ2032"}));
    EXPECT_TRUE(instrument_settings_family_members("").isEmpty());
}
