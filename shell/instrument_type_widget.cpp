/*
 * Shows one instrument as a card with picture, model, serial number, a USB or Ethernet page and a
 * connect button inside a progress ring. Setters fill the card and fix the link; a click on the
 * button only emits the link type with the stored port or address. The connecting look is
 * therefore driven from outside, through show_connecting, set_connect_progress and
 * reset_connect_state. Boolean \"flag\" properties select the style rules, so each change of one
 * has to be followed by repolish.
 */
#include "shell/instrument_type_widget.h"

#include <QEvent>
#include <QEventLoop>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolBox>

#include <algorithm>

#include "model/instrument_model_table.h"
#include "shell/connect_resources.h"
#include "toolkit/circle_procees_bar.h"

namespace {

// Both flag values give the same white, so selection shows only in the shadow that set_selected
// colours.
const char card_style[] =
    "QWidget#instrument_widget{background-color: rgb(255, 255, 255);}"
    "QWidget#instrument_widget[flag=\"true\"]{background-color: rgb(255, 255, 255);}"
    "QWidget#instrument_widget[flag=\"false\"]{background-color: rgb(255, 255, 255);}";

const char model_label_style[] =
    "QLabel{font-family: \"Microsoft New Tai Lue\"; font-size: 30px; font-weight: bold; color: rgb(0, 88, 38);"
    " background: transparent;}";

const char serial_style[] =
    "QLabel{font-family: \"Microsoft New Tai Lue\"; font-size: 13px; font-weight: bold; color: rgb(70, 80, 98);"
    " background: transparent;}";

const char state_style[] =
    "QLabel{font-family: \"Microsoft New Tai Lue\"; font-size: 12px; color: rgb(70, 80, 98);"
    " background: transparent;}";

const char tool_box_style[] =
    "QToolBox{font-family: \"Microsoft New Tai Lue\"; font-size: 13px; font-weight: bold; color: rgb(70, 80, 98);"
    " background-color: rgb(255, 255, 255);}"
    "QToolBox QWidget{background-color: rgb(255, 255, 255);}"
    "QToolBox::tab{color: rgb(70, 80, 98); background-color: rgb(255, 255, 255);}"
    // The item buttons take no font from the tool box's rule.
    "QToolBox QAbstractButton{font-family: \"Microsoft New Tai Lue\"; font-size: 13px; font-weight: bold;}"
    "QToolBox::tab:selected{background-color: rgb(238, 243, 250);}"
    "QLineEdit{font-family: \"Microsoft New Tai Lue\"; font-size: 13px; font-weight: normal;"
    " background-color: rgb(255, 255, 255); border: 1px solid rgb(225, 225, 225);"
    " color: rgb(70, 80, 98); border-radius: 5px;}";

const char connect_area_style[] = "QWidget#connect_area{border-radius: 35px; background-color: rgb(255, 255, 255);}";

// The hover rule stands last and weighs the same as the flag rules, so hovering shows the \"on\"
// picture whatever the flag.
const char connect_button_style[] =
    "QPushButton{background-color: rgb(255, 255, 255); border-radius: 25px;}"
    "QPushButton[flag=\"true\"]{image: url(:/main_window/icon/main_window/connect_on.png);}"
    "QPushButton[flag=\"false\"]{image: url(:/main_window/icon/main_window/connect_off.png);}"
    "QPushButton:hover{image: url(:/main_window/icon/main_window/connect_on.png);}";

const char down_icon[] = ":/tab/icon/tab/Down.png";
const char close_icon[] = ":/tab/icon/tab/Close.png";

// A property selector is evaluated only when the style sheet is applied.
void repolish(QWidget *widget)
{
    widget->setStyleSheet(widget->styleSheet());
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

instrument_type_widget::instrument_type_widget(QWidget *parent) : QWidget(parent)
{
    // Comes before build_card, whose style sheets name their pictures by resource path.
    init_connect_resources();
    // The same size as card_background. The parts are placed by fixed coordinates, not by a
    // layout, so a new size means moving them as well.
    setFixedSize(330, 350);
    build_card();
    // The widget filters its own events, so its eventFilter sees a press before the normal
    // handling does.
    installEventFilter(this);
}

instrument_type_widget::~instrument_type_widget() = default;

void instrument_type_widget::build_card()
{
    card_background = new QWidget(this);
    card_background->setObjectName(QStringLiteral("instrument_widget"));
    card_background->setFixedSize(330, 350);
    card_background->setAttribute(Qt::WA_StyledBackground);
    card_background->setProperty("flag", false);
    card_background->setStyleSheet(QString::fromLatin1(card_style));

    picture = new QWidget(card_background);
    picture->setObjectName(QStringLiteral("instrument_picture"));
    picture->setGeometry(10, 10, 310, 140);

    model_label = new QLabel(card_background);
    model_label->setObjectName(QStringLiteral("instrument_model_label"));
    model_label->setGeometry(10, 180, 230, 40);
    model_label->setTextFormat(Qt::PlainText);
    model_label->setStyleSheet(QString::fromLatin1(model_label_style));

    serial_caption = new QLabel(QStringLiteral("Serial Number\uFF1A"), card_background);
    serial_caption->setGeometry(10, 220, 100, 20);
    serial_caption->setStyleSheet(QString::fromLatin1(serial_style));
    serial_label = new QLabel(card_background);
    serial_label->setObjectName(QStringLiteral("instrument_serial_label"));
    // The caption font may be a wider substitute than the one the layout was
    // drawn for; the serial number starts after the caption, never over it.
    serial_caption->ensurePolished();
    // A caption 90 pixels wide gives 102, so the minimum of 105 holds; one of 120 gives 132 and
    // pushes the number to the right.
    const int caption_right = std::max(105, 10 + serial_caption->sizeHint().width() + 2);
    serial_caption->resize(caption_right - 10, 20);
    // The number normally reaches to x = 320: from 105 it gets 215 pixels, from 132 it gets 188.
    // It is never narrower than 90.
    serial_label->setGeometry(caption_right, 220, std::max(90, 320 - caption_right), 20);
    // Characters that look like markup are shown as they are instead of being read as rich text.
    serial_label->setTextFormat(Qt::PlainText);
    serial_label->setStyleSheet(QString::fromLatin1(serial_style));

    // Under the picture: the connect says there what it waits for, the
    // connect dialog that says it too being hidden.
    state_label = new QLabel(card_background);
    state_label->setObjectName(QStringLiteral("instrument_connect_state_label"));
    // Fits between the picture, which ends at 150, and the model name, which starts at 180: 153
    // plus 24 is 177.
    state_label->setGeometry(10, 153, 310, 24);
    state_label->setTextFormat(Qt::PlainText);
    state_label->setStyleSheet(QString::fromLatin1(state_style));

    tool_box = new QToolBox(card_background);
    tool_box->setObjectName(QStringLiteral("instrument_tool_box"));
    tool_box->setGeometry(10, 250, 160, 86);
    tool_box->setStyleSheet(QString::fromLatin1(tool_box_style));
    // Both fields are made without a parent; addItem below hands them to the tool box.
    usb_edit = new QLineEdit;
    usb_edit->setObjectName(QStringLiteral("instrument_usb_edit"));
    // The port is only displayed; set_usb_port supplies it.
    usb_edit->setEnabled(false);
    ethernet_edit = new QLineEdit(QStringLiteral("192.168.0.1"));
    ethernet_edit->setObjectName(QStringLiteral("instrument_ethernet_edit"));
    // The order is part of the contract: page indexes double as link types, so USB must stay 0 and
    // Ethernet 1, in step with link_usb and link_ethernet.
    tool_box->addItem(usb_edit, QStringLiteral("USB"));
    tool_box->addItem(ethernet_edit, QStringLiteral("Ethernet"));
    // Connected after both pages are in, so filling the box does not already choose a link.
    connect(tool_box, &QToolBox::currentChanged, this, &instrument_type_widget::instrument_toolbox_event_handle);
    connect(ethernet_edit, &QLineEdit::editingFinished, this,
            &instrument_type_widget::instrument_ethernet_address_edit_event_handle);

    connect_area = new QWidget(card_background);
    connect_area->setObjectName(QStringLiteral("connect_area"));
    // A square of 70 with a corner radius of 35 is drawn as a circle.
    connect_area->setGeometry(240, 270, 70, 70);
    connect_area->setAttribute(Qt::WA_StyledBackground);
    connect_area->setStyleSheet(QString::fromLatin1(connect_area_style));

    progress_ring = new circle_procees_bar(connect_area);
    progress_ring->setObjectName(QStringLiteral("instrument_progress_ring"));
    progress_ring->setGeometry(0, 0, 70, 70);
    progress_ring->set_start_angle(270, true);
    progress_ring->set_range(0, 100);
    progress_ring->set_arc_width(8.8f);
    progress_ring->set_circle_width(8.8f);
    progress_ring->set_circle_color(QColor(250, 250, 240));
    progress_ring->set_arc_colors(QColor(0, 88, 38), QColor(3, 183, 83));
    progress_ring->add_draw_flags(circle_procees_bar::draw_circle | circle_procees_bar::draw_gradient |
                                  circle_procees_bar::draw_dot);

    connect_button = new QPushButton(connect_area);
    connect_button->setObjectName(QStringLiteral("instrument_connect_button"));
    // Centred in the area: 10 plus half of 50 is 35. The rim of 10 pixels left around it holds the
    // ring, whose arc is 8.8 wide.
    connect_button->setGeometry(10, 10, 50, 50);
    connect_button->setCursor(Qt::PointingHandCursor);
    connect_button->setStyleSheet(QString::fromLatin1(connect_button_style));
    // Until the property is set neither flag rule matches, and the button would have no picture
    // unless hovered.
    set_connect_flag(false);
    // The ring covers the whole area; above the button it would take the clicks.
    connect_button->raise();
    connect(connect_button, &QPushButton::clicked, this, &instrument_type_widget::instrument_connect_button_event_handle);
}

void instrument_type_widget::set_model(int code)
{
    // The code is stored even when the table does not know it; name and picture then stay as they
    // were.
    family_code = code;
    const instrument_model_t *model = instrument_model_by_code(code);
    if (model == nullptr)
        return;
    model_label->setText(QString::fromLatin1(model->name));
    picture->setStyleSheet(
        QStringLiteral("QWidget{border-image: url(:/main_window/icon/main_window/%1);}").arg(QLatin1String(model->picture)));
}

void instrument_type_widget::set_usb_port(const QString &port)
{
    // Kept apart from the field because the stored name, not the displayed text, is what the
    // connect click sends.
    usb_port_name = port;
    usb_edit->setText(port);
    tool_box->setCurrentIndex(0);
    // Called directly, as the page change cannot be relied on to do it: no signal comes when page
    // 0 is already open, and after the first link choice the box's signals are blocked.
    set_link_type(link_usb);
}

void instrument_type_widget::set_ethernet_address(const QString &address)
{
    // Stored here because setText does not raise editingFinished, the other way an address gets
    // in.
    ethernet_address_text = address;
    ethernet_edit->setText(address);
    tool_box->setCurrentIndex(1);
    set_link_type(link_ethernet);
}

void instrument_type_widget::set_serial_number(const QString &serial)
{
    serial_label->setText(serial);
}

void instrument_type_widget::set_selected(bool value)
{
    selected = value;
    card_background->setProperty("flag", value);
    // The shadow is created on the first call and only recoloured afterwards; setGraphicsEffect
    // gives the widget ownership of it.
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsDropShadowEffect;
        // Without an offset the shadow spreads evenly on all sides, like a glow.
        effect->setOffset(0, 0);
        effect->setBlurRadius(120);
        setGraphicsEffect(effect);
    }
    effect->setColor(value ? QColor(160, 160, 160) : QColor(255, 255, 255));
    repolish(card_background);
}

void instrument_type_widget::set_connect_progress(uchar value)
{
    progress_ring->set_outside_circle_dynamicvalue(value);
    // Zero stands for idle and gives the link choice back. Other values, 100 included, move only
    // the ring and leave the box and the button's flag alone.
    if (value == 0) {
        tool_box->setEnabled(true);
        set_connect_flag(false);
    }
}

// Unlike set_connect_progress(0), this also removes the state text, so use it when the message
// should go too.
void instrument_type_widget::reset_connect_state()
{
    progress_ring->set_outside_circle_dynamicvalue(0);
    tool_box->setEnabled(true);
    set_connect_flag(false);
    state_label->clear();
}

void instrument_type_widget::set_link_type(int type)
{
    // Lifts the block left by the previous call; it is set again below, so it is in force whenever
    // this method returns.
    tool_box->blockSignals(false);
    link_type = type;
    // The chosen link gets the down icon and the other one the close icon. A type other than
    // link_usb is treated as Ethernet.
    tool_box->setItemIcon(0, QIcon(QString::fromLatin1(type == link_usb ? down_icon : close_icon)));
    tool_box->setItemIcon(1, QIcon(QString::fromLatin1(type == link_usb ? close_icon : down_icon)));
    // From now on a click on the other item only shows its page; the card keeps its link.
    tool_box->blockSignals(true);
}

void instrument_type_widget::set_connect_flag(bool flag)
{
    connect_button->setProperty("flag", flag);
    repolish(connect_button);
}

// The page index is taken as the link type as it stands. Runs only while no link has been set,
// since set_link_type blocks the signal that leads here.
void instrument_type_widget::instrument_toolbox_event_handle(int set_value)
{
    set_link_type(set_value);
}

void instrument_type_widget::instrument_ethernet_address_edit_event_handle()
{
    // Comes on Enter or when the field loses focus, not with each key, so a half-typed address is
    // not stored while typing.
    ethernet_address_text = ethernet_edit->text();
}

void instrument_type_widget::show_connecting()
{
    // Locks the link while connecting. It stays locked until progress 0, reset_connect_state or
    // set_tool_box_enabled(true) opens it.
    tool_box->setEnabled(false);
    set_connect_flag(true);
}

void instrument_type_widget::set_connect_state_text(const QString &text)
{
    state_label->setText(text);
}

void instrument_type_widget::instrument_connect_button_event_handle(bool)
{
    // Changes nothing on the card itself; the receiver decides whether to call show_connecting.
    emit instrument_connect_send(ushort(link_type), link_type == link_usb ? usb_port_name : ethernet_address_text);
}

bool instrument_type_widget::eventFilter(QObject *watched, QEvent *event)
{
    // Presses on the card's own background stop here instead of reaching the page.
    if (watched == this && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

void instrument_type_widget::set_tool_box_enabled(bool enabled)
{
    tool_box->setEnabled(enabled);
}

QString instrument_type_widget::ethernet_serial_number()
{
    // Reading the number also turns the box to the Ethernet page. Once a link has been set the
    // signal is blocked and the link stays; before that, the page change selects Ethernet as the
    // link.
    tool_box->setCurrentIndex(link_ethernet);
    return serial_label->text();
}

// Holds up the caller but not the application: clicks, timers and other slots still run during the
// wait, so the caller must expect state to have changed when it returns.
void instrument_type_widget::wait_processing_events(int wait_ms)
{
    // A local loop sleeps between events; polling processEvents would spin.
    QEventLoop loop;
    // A negative time counts as 0. Even then the quit is delivered inside exec, not before it, so
    // the loop does end.
    QTimer::singleShot(qMax(0, wait_ms), &loop, &QEventLoop::quit);
    loop.exec();
}
