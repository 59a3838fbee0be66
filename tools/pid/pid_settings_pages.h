#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

class pid_ui_manager;

// The PID tool's settings pages: one page per PID channel (channel "0" to
// "3") under app "pid" and function "pid" of the instrument's settings
// family, fourteen keys each. Sources are kept by name, so a page still
// means the same source on a model whose lists differ. Pages are written
// from the parameter store and become commands when loaded; a load writes
// neither the store nor a widget.
class pid_settings_pages
{
public:
    explicit pid_settings_pages(const pid_ui_manager &model) : model(model) {}

    // The page of one channel as the store holds it. A source index the
    // description does not list gives an empty name; a value that is not
    // finite is left out.
    QMap<QString, QVariant> page_of(int channel) const;
    // The commands of a loaded page for one channel, each followed by ";":
    // every key whose value its rule accepts (an offered source name, an
    // offered sample interval, a switch state 0 or 1, a real within the
    // description's range), in key order and "enable" last, so the loop is
    // switched on only with its new parameters in place. A rejected value is
    // skipped and logged.
    QString commands_of(const QMap<QString, QString> &page, int channel) const;

    // Saves the pages of every PID channel for the user; false when the
    // instrument has no settings family or a page could not be written.
    bool save(const QString &user) const;
    // The commands of the user's pages of every PID channel, in channel
    // order; a missing page gives none.
    QString load(const QString &user) const;

private:
    QString family() const;

    const pid_ui_manager &model;
};
