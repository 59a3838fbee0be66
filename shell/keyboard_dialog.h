#pragma once

#include <QDialog>

// An empty form that no window shows yet.
class keyboard_dialog : public QDialog
{
    Q_OBJECT

public:
    explicit keyboard_dialog(QWidget *parent = nullptr);
};
