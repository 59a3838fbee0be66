// Draws a family of images into files at build time, so they can be restyled
// here instead of being kept as binary files.
// Usage: image_painter <toolkit|shell|connect|lockin|status_bar|panels|modulation|pid|analyser|oscilloscope> <output folder>

#include "resources/image_painter/image_families.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const struct {
        const char *name;
        std::vector<image_entry> (*images)();
    } families[] = {
        {"toolkit", toolkit_images},
        {"shell", shell_images},
        {"connect", connect_images},
        {"lockin", lockin_images},
        {"status_bar", status_bar_images},
        {"panels", panels_images},
        {"modulation", modulation_images},
        {"pid", pid_images},
        {"analyser", analyser_images},
        {"oscilloscope", oscilloscope_images},
    };
    if (argc == 3) {
        for (const auto &family : families) {
            if (std::strcmp(argv[1], family.name) == 0)
                return paint_all(QDir(QString::fromLocal8Bit(argv[2])), family.images()) ? 0 : 1;
        }
    }
    std::fprintf(stderr, "usage: %s <toolkit|shell|connect|lockin|status_bar|panels|modulation|pid|analyser|oscilloscope> <output folder>\n", argv[0]);
    return 2;
}
