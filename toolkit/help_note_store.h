#pragma once

#include <QJsonObject>
#include <QString>

#include <initializer_list>

class QWidget;

// The help notes of the panels: six JSON resources, one per tool area, each an
// object of sections mapping a control key to a short note (rich text with
// "<br>" breaks). Each resource is parsed once per process and shared.
class help_note_store {
public:
    static constexpr char lock_in_notes[] = ":/notes/lock_in_notes.json";
    static constexpr char pid_notes[] = ":/notes/pid_notes.json";
    static constexpr char scope_notes[] = ":/notes/scope_notes.json";
    static constexpr char sweeper_notes[] = ":/notes/sweeper_notes.json";
    static constexpr char aux_inout_notes[] = ":/notes/aux_inout_notes.json";
    static constexpr char modulate_notes[] = ":/notes/modulate_notes.json";

    // The top-level object of a note resource. A resource that cannot be
    // opened logs "无法打开文件:" with its path on every call and gives an
    // empty object; text that is not a JSON object gives an empty object.
    static QJsonObject load(const QString &resource_path);

    // The note of a key in a section; empty when either is missing.
    static QString note(const QJsonObject &notes, const QString &section, const QString &key);
    // A note held directly at the top level ("Loop Bandwidth Mode").
    static QString top_level_note(const QJsonObject &notes, const QString &key);

    // Sets the note, wrapped in the tool-tip template, as the tool tip of the
    // widget named object_name below root. False when there is no such widget.
    static bool set_note_tooltip(const QString &note, const QString &object_name, QWidget *root);

    // A control key of a section and the object name of the control it explains.
    struct note_tip {
        const char *key;
        const char *control;
    };
    // Each named control below root takes its key's note of the section as its
    // tool tip; nothing changes when the notes are empty.
    static void set_note_tooltips(const QJsonObject &notes, const QString &section,
                                  std::initializer_list<note_tip> tips, QWidget *root);
};
