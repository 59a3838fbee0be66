#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;

// Swaps a button's icon while the mouse is over it. The button becomes the
// filter's parent; the creator installs the filter on the button.
class button_event_filter : public QObject
{
    Q_OBJECT

public:
    button_event_filter(QAbstractButton *button, const QString &normal_icon_path, const QString &hover_icon_path);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractButton *button;
    QString normal_icon_path;
    QString hover_icon_path;
};
