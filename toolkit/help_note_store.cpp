/*
 * Loads JSON help notes from Qt resources and puts them on widgets as tool tips. A caller first
 * loads a resource into an object, then looks up single notes in it, or passes the object on with
 * pairs of key and control name to fill a whole panel. Loaded objects stay in a cache that callers
 * share.
 */
#include "toolkit/help_note_store.h"

#include "model/json_document.h"
#include "toolkit/lock_in_component_tools.h"
#include "toolkit/toolkit_resources.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QWidget>

QJsonObject help_note_store::load(const QString &resource_path)
{
    static QMutex cache_lock;
    static QHash<QString, QJsonObject> cache;

    init_toolkit_resources();
    // Held until the return, so two threads asking for the same path cannot both parse it.
    const QMutexLocker locker(&cache_lock);
    const auto cached = cache.constFind(resource_path);
    if (cached != cache.constEnd())
        return cached.value();

    QFile file(resource_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "无法打开文件:" << resource_path;
        // Returned without a cache entry, so the next call tries to open the file again.
        return QJsonObject();
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonDocument document;
    const QJsonObject notes = parse_json_document(bytes, document) ? document.object() : QJsonObject();
    // Text that did not parse is stored too, as an empty object, and is not read again.
    cache.insert(resource_path, notes);
    return notes;
}

QString help_note_store::note(const QJsonObject &notes, const QString &section, const QString &key)
{
    return notes.value(section).toObject().value(key).toString();
}

QString help_note_store::top_level_note(const QJsonObject &notes, const QString &key)
{
    return notes.value(key).toString();
}

bool help_note_store::set_note_tooltip(const QString &note, const QString &object_name, QWidget *root)
{
    // findChild() looks only below root, so root's own name is tested first.
    QWidget *widget = root->objectName() == object_name ? root : root->findChild<QWidget *>(object_name);
    if (!widget)
        return false;
    widget->setToolTip(lock_in_component_tools::note_tooltip_html(note));
    return true;
}

void help_note_store::set_note_tooltips(const QJsonObject &notes, const QString &section,
                                        std::initializer_list<note_tip> tips, QWidget *root)
{
    if (notes.isEmpty())
        return;
    for (const note_tip &tip : tips)
        set_note_tooltip(note(notes, section, QString::fromLatin1(tip.key)), QString::fromLatin1(tip.control), root);
}
