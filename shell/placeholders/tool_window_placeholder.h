#pragma once

#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

// Stands in for a tool window that this build does not have yet: a plain
// window with the tool's name, so that docking, closing and the start-up
// wiring work as they will with the real window.
class tool_window_placeholder : public QWidget
{
    Q_OBJECT

public:
    tool_window_placeholder(QWidget *parent, const QString &name)
        : QWidget(parent)
    {
        setObjectName(name);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(name, this);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: rgb(132, 132, 132);"));
        layout->addWidget(label);
    }
};
