#pragma once

#include <QList>
#include <QPair>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QBoxLayout;
class QPushButton;

// The names of the ways a choice panel can be laid out: "horizontal",
// "vertical" and "full".
extern const QStringList pup_btn_layout_names;

// A button that unfolds a row or column of choice buttons and reports the
// chosen one by name. A mouse press anywhere else folds the choices away.
class pup_btn : public QWidget
{
    Q_OBJECT

public:
    // Where the choices unfold, seen from the main button.
    enum direction_type
    {
        direction_up = 0,
        direction_down = 1,
        direction_left = 2,
        direction_right = 3,
    };

    // icon_paths: normal icons first, pressed icons second, both indexed like names.
    pup_btn(const QPair<QStringList, QStringList> &icon_paths, QWidget *parent, int direction, const QStringList &names,
            quint8 spacing, const QSize &button_size);
    ~pup_btn() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void pup_btn_send(const QString &btn_name);

private slots:
    void main_btn_clicked();
    void sub_btn_clicked();

private:
    void init_ui();
    void apply_style();
    QString normal_icon(int index) const;
    QString pressed_icon(int index) const;
    void show_icon(QPushButton *button, const QString &path);

    QPushButton *main_button;
    QWidget *panel;
    QBoxLayout *outer_layout = nullptr;
    QBoxLayout *panel_layout = nullptr;
    int direction;
    QStringList names;
    QSize button_size;
    quint8 spacing;
    QList<QPushButton *> choice_buttons;
    int current_index = 0;
    QStringList normal_icon_paths;
    QStringList pressed_icon_paths;
};
