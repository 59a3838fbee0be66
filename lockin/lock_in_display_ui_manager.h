#pragma once

#include "model/instrument_description.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QQuickWidget;
class QWidget;

// The lock-in window's model: its snapshot of the instrument description
// and the operations on the window's form that follow from it.
class lock_in_display_ui_manager : public QObject
{
    Q_OBJECT

public:
    enum style_theme { light_theme = 0, dark_theme = 1 };

    explicit lock_in_display_ui_manager(QObject *parent);

    // Takes a copy of the process-wide description; false when it names no
    // model (nothing connected yet, or the description did not parse).
    bool load_instrument_description();
    // Hides the view button of every demodulator beyond the description's
    // demodulator count; a button is numbered by the last digit of its name.
    void show_channel_buttons(const QList<QWidget *> &buttons) const;
    // The window's style sheet of the theme (none for any other theme), then
    // each caption's text and ground and each line's width.
    void apply_style(const QMap<QString, QQuickWidget *> &labels, const QMap<QString, QQuickWidget *> &lines,
                     int theme, QWidget *window) const;

    qint16 instrument_channel = 0;
    instrument_description description;
};
