/*
 * Answers model questions from one constant table, scanned from the top, so the first matching row
 * wins. Lookups by name or code return rows in static storage, which stay valid and are not the
 * caller's to free. Family membership is read from the same rows, in table order.
 */
#include "model/instrument_model_table.h"

namespace {

// Settings family and picture are independent: QZ2052 shows VA2041.jpg yet has no settings family.
const instrument_model_t model_table[] = {
    // name      code  settings   frame demods inputs outputs picture
    {"QZ2031",    1,   "VA2041",  2,    8,     false, false,  "VA2041.jpg"},
    {"VA2041",    2,   "VA2041",  0,    6,     false, false,  "VA2041.jpg"},
    {"ZA2042",    3,   "VA2041",  0,    6,     false, true,   "VA2041.jpg"},
    {"QZ2032",    4,   "VA2041",  2,    8,     false, false,  "VA2041.jpg"},
    {"QZ2052",    5,   "",        2,    8,     false, false,  "VA2041.jpg"},
    {"DA2011",    6,   "DA2011",  1,    8,     false, false,  "DA2011.jpg"},
    {"ZI2012",    7,   "DA2011",  1,    8,     true,  true,   "ZI2012.jpg"},
    {"QZ2021",    8,   "DA2011",  2,    8,     false, false,  "DA2011.jpg"},
    {"QZ2022",    9,   "DA2011",  2,    8,     false, false,  "ZI2012.jpg"},
    {"QZ1311",    10,  "",        2,    8,     false, false,  "QZ1300.jpg"},
    {"QZ1351",    11,  "",        2,    8,     false, false,  "QZ1300.jpg"},
    {"QZ1301",    12,  "",        2,    8,     false, false,  "QZ1300.jpg"},
};

const instrument_model_t unknown_model = {"", 0, "", 2, 8, false, false, ""};

} // namespace

const instrument_model_t &instrument_model_of(const QString &model)
{
    for (const instrument_model_t &row : model_table) {
        if (model == QLatin1String(row.name))
            return row;
    }
    return unknown_model;
}

const instrument_model_t *instrument_model_by_code(qint32 family_code)
{
    for (const instrument_model_t &row : model_table) {
        // No row has code 0, so the unknown model's code ends in nullptr.
        if (row.family_code == family_code)
            return &row;
    }
    return nullptr;
}

const QStringList &instrument_settings_families()
{
    static const QStringList families = {QStringLiteral("DA2011"), QStringLiteral("VA2041")};
    return families;
}

QStringList instrument_settings_family_members(const QString &family)
{
    QStringList members;
    for (const instrument_model_t &row : model_table) {
        // Without the empty check, an empty family would match QZ2052 and the other rows that have
        // no settings pages.
        if (!family.isEmpty() && family == QLatin1String(row.settings_family))
            members.append(QString::fromLatin1(row.name));
    }
    return members;
}
