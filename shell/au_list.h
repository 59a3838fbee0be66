#pragma once

#include <QWidget>

// An empty form that no window shows yet.
class au_list : public QWidget
{
    Q_OBJECT

public:
    explicit au_list(QWidget *parent = nullptr);
};
