/*
 * A main button and a panel of choice buttons share one box layout, and the direction decides on
 * which side the panel unfolds. The main button opens and folds the panel; a choice stores its
 * index in current_index, emits its name and folds the panel. A filter on the whole application
 * folds it when a press lands outside. One index runs through names, both icon lists and
 * choice_buttons, so their order must agree.
 */
#include "toolkit/pup_btn.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDebug>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>

const QStringList pup_btn_layout_names = {QStringLiteral("horizontal"), QStringLiteral("vertical"),
                                          QStringLiteral("full")};

namespace {

// The main button is added to the outer layout before the panel, so the direction places the
// panel: up gives BottomToTop, with the button at the bottom and the choices above it. An unknown
// value unfolds downwards.
QBoxLayout::Direction box_direction(int direction)
{
    switch (direction) {
    case pup_btn::direction_up:
        return QBoxLayout::BottomToTop;
    case pup_btn::direction_left:
        return QBoxLayout::RightToLeft;
    case pup_btn::direction_right:
        return QBoxLayout::LeftToRight;
    default:
        return QBoxLayout::TopToBottom;
    }
}

Qt::Alignment outer_alignment(int direction)
{
    switch (direction) {
    case pup_btn::direction_up:
        return Qt::AlignBottom;
    case pup_btn::direction_left:
        return Qt::AlignRight;
    case pup_btn::direction_right:
        return Qt::AlignLeft;
    default:
        return Qt::AlignTop;
    }
}

// An index past the end gives an empty string, which show_icon turns into no icon, so an icon list
// may be shorter than the list of names.
QString list_entry(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list[index] : QString();
}

} // namespace

pup_btn::pup_btn(const QPair<QStringList, QStringList> &icon_paths, QWidget *parent, int direction,
                 const QStringList &names, quint8 spacing, const QSize &button_size)
    : QWidget(parent), main_button(new QPushButton(this)), panel(new QWidget(this)), direction(direction), names(names),
      button_size(button_size), spacing(spacing), normal_icon_paths(icon_paths.first),
      pressed_icon_paths(icon_paths.second)
{
    init_ui();
    // Presses outside this widget are delivered to other objects, so they are seen here through a
    // filter on the application.
    qApp->installEventFilter(this);
}

pup_btn::~pup_btn()
{
    qApp->removeEventFilter(this);
}

QString pup_btn::normal_icon(int index) const
{
    return list_entry(normal_icon_paths, index);
}

QString pup_btn::pressed_icon(int index) const
{
    return list_entry(pressed_icon_paths, index);
}

void pup_btn::show_icon(QPushButton *button, const QString &path)
{
    button->setIcon(path.isEmpty() ? QIcon() : QIcon(path));
}

void pup_btn::init_ui()
{
    main_button->setFixedSize(button_size);
    main_button->setIconSize(main_button->rect().size());
    show_icon(main_button, normal_icon(current_index));
    connect(main_button, &QPushButton::clicked, this, &pup_btn::main_btn_clicked);

    outer_layout = new QBoxLayout(box_direction(direction), this);
    panel_layout = new QBoxLayout(box_direction(direction), panel);
    outer_layout->setAlignment(outer_alignment(direction));
    for (QBoxLayout *layout : {outer_layout, panel_layout}) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
    }
    outer_layout->addWidget(main_button);
    outer_layout->addWidget(panel);

    for (int i = 0; i < names.size(); ++i) {
        auto *button = new QPushButton(panel);
        button->setFixedSize(button_size);
        show_icon(button, normal_icon(i));
        button->setIconSize(button->rect().size());
        button->setProperty("btn_name", names[i]);
        connect(button, &QPushButton::pressed, this, [this, button, i]() { show_icon(button, pressed_icon(i)); });
        connect(button, &QPushButton::released, this, [this, button, i]() { show_icon(button, normal_icon(i)); });
        connect(button, &QPushButton::clicked, this, &pup_btn::sub_btn_clicked);
        panel_layout->addWidget(button);
        choice_buttons.append(button);
    }

    apply_style();
    // Measured before the panel is hidden, so the size still has room for the choices.
    adjustSize();
    panel->hide();
}

void pup_btn::apply_style()
{
    // Border width and radius follow the button width so every size looks alike.
    const QString border_width = QString::number(0.06 * button_size.width(), 'g', QLocale::FloatingPointShortest);
    const QString border_radius = QString::number(0.2 * button_size.width(), 'g', QLocale::FloatingPointShortest);
    // A button 50 px wide gets a 3 px border and a 10 px radius; %1 and %2 each occur twice and
    // arg fills both places.
    setStyleSheet(QStringLiteral("QPushButton{padding: 0px;border-style: none;}"
                                 "QPushButton:hover{border-style: solid;border-color: green;border-width: %1px;"
                                 "border-radius: %2px;}"
                                 "QPushButton:pressed{border-style: solid;border-color: white;border-width: %1px;"
                                 "border-radius: %2px;}")
                      .arg(border_width, border_radius));
}

void pup_btn::main_btn_clicked()
{
    qDebug().noquote() << QStringLiteral("主按钮被点击");
    if (panel->isHidden()) {
        show_icon(main_button, pressed_icon(current_index));
        panel->show();
        adjustSize();
    } else {
        show_icon(main_button, normal_icon(current_index));
        panel->hide();
    }
}

void pup_btn::sub_btn_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    const int index = choice_buttons.indexOf(button);
    if (index < 0)
        return;
    current_index = index;
    // Directly connected slots run here, with the panel still open; they must not delete this
    // object, whose members are used below.
    emit pup_btn_send(button->property("btn_name").toString());
    show_icon(main_button, normal_icon(current_index));
    panel->hide();
}

// A press inside the widget is left to the buttons: if one on the main button folded the panel
// here, the click that follows would find it hidden and open it again. The base class returns
// false, so a press that folds the panel still reaches its target.
bool pup_btn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && !panel->isHidden()) {
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
        if (!QRect(mapToGlobal(QPoint(0, 0)), size()).contains(global)) {
            panel->hide();
            show_icon(main_button, normal_icon(current_index));
        }
    }
    return QWidget::eventFilter(watched, event);
}
