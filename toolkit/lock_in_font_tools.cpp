#include "toolkit/lock_in_font_tools.h"

#include <QFont>
#include <QStringList>

namespace {

const char *const named_families[] = {
    "Arial",
    "Microsoft New Tai Lue",
    "Microsoft YaHei",
    "Microsoft YaHei UI",
};

// Liberation Sans (Debian's fonts-liberation2) has Arial's metrics. Of the
// Debian sans families measured on the program's own texts at the forms'
// sizes, it also comes closest to the Latin of the two Microsoft families:
// it fills the tightest fixed widths ("Spectrum" on a 60 px menu button,
// "Serial Number：" in its 100 px caption) without running over them.
// Characters it lacks come from the next family: the help notes are
// Simplified Chinese, so the CJK font's Simplified Chinese face.
QStringList substitutes()
{
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans CJK SC")};
}

} // namespace

void lock_in_font_tools::install_font_substitutes()
{
    for (const char *family : named_families)
        QFont::insertSubstitutions(QString::fromLatin1(family), substitutes());
}
