// Tests that run in one process (a whole program, or a filter) must not meet
// what an earlier test left: each runs in a working directory of its own,
// and the settings store follows it there.

#include "model/sqlite.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

const QString left_file = QStringLiteral("left_behind.csv");
const QString left_user = QStringLiteral("left_behind");

bool page_is_stored()
{
    return !sqlite_instance()->page_load(QStringLiteral("DA2011"), QStringLiteral("1"), QStringLiteral("lock_in"),
                                         QStringLiteral("demod"), left_user)
                .isEmpty();
}

TEST(per_test_directory, a_test_leaves_a_file_and_a_settings_page_behind)
{
    EXPECT_FALSE(QFile::exists(left_file));
    QFile file(left_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sqlite_instance()->config_page_save(QStringLiteral("DA2011"), QStringLiteral("1"),
                                                    QStringLiteral("lock_in"), QStringLiteral("demod"), left_user,
                                                    {{QStringLiteral("PHAS"), 1.5}}));
    EXPECT_TRUE(page_is_stored());
}

TEST(per_test_directory, the_next_test_meets_neither)
{
    EXPECT_FALSE(QFile::exists(left_file));
    EXPECT_FALSE(page_is_stored());
}

} // namespace
