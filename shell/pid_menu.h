#pragma once

#include <QWidget>

// An empty form that no window shows yet.
class pid_menu : public QWidget
{
    Q_OBJECT

public:
    explicit pid_menu(QWidget *parent = nullptr);
};
