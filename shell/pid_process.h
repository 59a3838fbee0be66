#pragma once

#include <QWidget>

// An empty form that no window shows yet.
class pid_process : public QWidget
{
    Q_OBJECT

public:
    explicit pid_process(QWidget *parent = nullptr);
};
