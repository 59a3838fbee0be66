#pragma once

#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

class QWidget;

// The help notes of the modulation panels: the "Modulate" object of
// ":/notes/modulate_notes.json", which maps a control's key to its note.
class modulation_notes
{
public:
    using tooltip_table = QVector<QPair<const char *, QWidget *>>;

    // The "Modulate" object (empty when the resource holds none), or nothing
    // when the resource cannot be read or is no JSON object; the reason is
    // logged by the note store.
    static std::optional<QJsonObject> load();

    // Each widget's tool tip becomes the note of its key in the tool-tip
    // template; a key the notes lack gives the template with an empty text.
    static void set_tooltips(const QJsonObject &notes, const tooltip_table &table);
    static QString tooltip(const QJsonObject &notes, const char *key);
};
