#pragma once

// A terminal's line settings as one text, so that a test's failure shows
// which flags differ.

#include <QString>

#include <string>

#include <termios.h>

inline std::string flags_of(const termios &settings)
{
    return QStringLiteral("i %1 o %2 c %3 l %4")
        .arg(settings.c_iflag, 0, 16)
        .arg(settings.c_oflag, 0, 16)
        .arg(settings.c_cflag, 0, 16)
        .arg(settings.c_lflag, 0, 16)
        .toStdString();
}
