#pragma once

#include <QTabBar>

// A tab bar that accepts drops and asks for 100 px more width than its tabs need.
class lock_in_tab_bar_override : public QTabBar
{
    Q_OBJECT

public:
    explicit lock_in_tab_bar_override(QWidget *parent = nullptr);

    QSize sizeHint() const override;
};
