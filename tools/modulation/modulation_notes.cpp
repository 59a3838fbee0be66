/*
 * Reads the help notes and puts them on the panels' widgets as tool tips. load() comes first, and
 * its object is then passed to set_tooltips(), whose table must hold valid widgets.
 */
#include "tools/modulation/modulation_notes.h"

#include "toolkit/help_note_store.h"
#include "toolkit/lock_in_component_tools.h"

#include <QWidget>

std::optional<QJsonObject> modulation_notes::load()
{
    const QJsonObject resource = help_note_store::load(QString::fromLatin1(help_note_store::modulate_notes));
    // A resource that is an empty object also counts as not loaded, while one that merely lacks
    // "Modulate" gives an empty object.
    if (resource.isEmpty())
        return std::nullopt;
    return resource.value(QStringLiteral("Modulate")).toObject();
}

void modulation_notes::set_tooltips(const QJsonObject &notes, const tooltip_table &table)
{
    for (const auto &entry : table)
        entry.second->setToolTip(tooltip(notes, entry.first));
}

QString modulation_notes::tooltip(const QJsonObject &notes, const char *key)
{
    return lock_in_component_tools::note_tooltip_html(notes.value(QLatin1String(key)).toString());
}
