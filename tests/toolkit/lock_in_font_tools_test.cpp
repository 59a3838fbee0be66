#include "toolkit/lock_in_font_tools.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace {

// The test entry installs the substitutes, as the program entry does.

TEST(lock_in_font_tools, the_forms_windows_families_are_drawn_in_liberation_sans)
{
    for (const char *family : {"Microsoft New Tai Lue", "Arial", "Microsoft YaHei", "Microsoft YaHei UI"}) {
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(13);
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"))
            << family << ": fonts-liberation2 missing? (scripts/install-deps.sh)";
    }
}

TEST(lock_in_font_tools, chinese_help_text_is_drawn_in_the_simplified_chinese_cjk_face)
{
    // A help note: Chinese in the panels' family, with an English option name.
    QTextLayout layout(QStringLiteral("参考输入接口的触发边沿 TTL Pos"), QFont(QStringLiteral("Microsoft New Tai Lue")));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns())
        families.append(run.rawFont().familyName().toLower());
    families.sort();
    EXPECT_EQ(families, QStringList({"liberation sans", "noto sans cjk sc"}));
}

} // namespace
