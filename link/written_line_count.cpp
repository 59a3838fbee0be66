/*
 * Splits the texts of a line at semicolons to decide whether it draws a status line, and counts
 * those that do.
 */
#include "link/written_line_count.h"

#include <QSet>

quint64 written_line_count::written(const QStringList &texts)
{
    // Taken before this line is counted, so the first line after a restart gets 0.
    const quint64 before = status_lines;
    if (draws_status_line(texts))
        ++status_lines;
    return before;
}

bool written_line_count::draws_status_line(const QStringList &texts)
{
    static const QSet<QString> answered_alone = {QStringLiteral("RALL?"), QStringLiteral("*IDN?"),
                                                 QStringLiteral("JSON")};
    for (const QString &text : texts) {
        for (const QString &command : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = command.trimmed();
            // "RALL?;JSON" draws none; one other command beside them is enough.
            if (!trimmed.isEmpty() && !answered_alone.contains(trimmed))
                return true;
        }
    }
    return false;
}
