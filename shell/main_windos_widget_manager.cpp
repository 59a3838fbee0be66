/*
 * Keeps the row of instrument cards in step with the device list and the connect in progress, and
 * runs the logo and page-slide animations. A card's click is only relayed; the answer comes back
 * through the taken, state and progress slots, which act on the cards selected by address. What
 * those cards show is also kept in connect_under_way, because a new list deletes the cards and
 * builds new ones that must show the same.
 */
#include "shell/main_windos_widget_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>

#include "model/instrument_identity.h"
#include "shell/instrument_type_widget.h"
#include "toolkit/lock_in_animation.h"

namespace {

// The link controller's final connect result; 30 and 100 are progress.
constexpr uchar connect_result_final = 101;

} // namespace

// The contents widget must not have a layout yet: the card row installs itself as its layout. The
// animation becomes a child of the contents widget too.
main_windos_widget_manager::main_windos_widget_manager(QWidget *contents)
    : QWidget(contents), card_row(new QHBoxLayout(contents)), animation(new lock_in_animation(contents))
{
    card_row->setSpacing(50);
    // Neither has content to show; hidden, they cannot take clicks meant for a card.
    hide();
    animation->hide();
    // Each dot starts its next cycle as it arrives: the animation drives
    // itself, with no timer waking the program in between.
    connect(animation, &lock_in_animation::pos_animation_finished, this,
            &main_windos_widget_manager::logo_cycle_finished);
}

main_windos_widget_manager::~main_windos_widget_manager() = default;

void main_windos_widget_manager::create_snapshot_label(QWidget *page_stack)
{
    snapshot_label = new QLabel(page_stack);
    snapshot_label->setObjectName(QStringLiteral("page_snapshot_label"));
    snapshot_label->show();
}

void main_windos_widget_manager::set_logo_animation(const QList<QWidget *> &dots, const QList<QPoint> &starts,
                                                    const QList<QPoint> &ends)
{
    if (dots.isEmpty() || starts.isEmpty() || ends.isEmpty())
        return;
    // Kept even when the preparation fails, so that a later start only sets the flag and leaves
    // the animation alone.
    logo_prepared = animation->set_pos_animations(dots, starts, ends);
    if (logo_prepared)
        start_logo_animation();
}

void main_windos_widget_manager::start_logo_animation()
{
    logo_animation_flag = true;
    if (logo_prepared)
        animation->start_pos_animations(logo_cycle_ms);
}

void main_windos_widget_manager::stop_logo_animation()
{
    // The dots finish their current cycle; no new one starts.
    logo_animation_flag = false;
}

void main_windos_widget_manager::logo_cycle_finished()
{
    if (logo_animation_flag)
        animation->start_pos_animations(logo_cycle_ms);
}

// Entries shorter than three fields, or whose identity reply parses to fewer than three texts, get
// no card. The usable ones are copied first, then the old cards go and new ones are added in list
// order.
void main_windos_widget_manager::instrument_list_refresh(const QList<QStringList> &list)
{
    struct kept_entry
    {
        QString link_kind;
        QString address;
        QString serial;
        int family_code;
    };
    QList<kept_entry> kept;
    for (const QStringList &entry : list) {
        if (entry.size() < 3)
            continue;
        const instrument_identity_t identity = instrument_identity_parse(entry.at(2));
        if (identity.texts.size() < 3)
            continue;
        kept.append({entry.at(0), entry.at(1), identity.texts.at(1), identity.family_code});
    }
    remove_every_card();
    for (const kept_entry &entry : qAsConst(kept))
        add_instrument_card(entry.link_kind, entry.address, entry.serial, entry.family_code);
    // The deleted cards took their selection with them, so it is set again from the stored
    // address.
    if (connect_under_way)
        show_connect_on_cards();
}

void main_windos_widget_manager::add_instrument_card(const QString &link_kind, const QString &address,
                                                     const QString &serial, int family_code)
{
    // Created without a parent; addWidget gives it to the contents widget.
    auto *card = new instrument_type_widget;
    card_row->addWidget(card);
    card->set_model(family_code);
    if (link_kind == QLatin1String("usb"))
        card->set_usb_port(address);
    else
        card->set_ethernet_address(address);
    card->set_serial_number(serial);
    card_list.append(card);
    connect(card, &instrument_type_widget::instrument_connect_send, this,
            &main_windos_widget_manager::instrument_widget_connect_slot);
}

void main_windos_widget_manager::remove_every_card()
{
    // Deletes at once, not through deleteLater, so this must not be called from a signal handler
    // of one of the cards.
    for (instrument_type_widget *card : qAsConst(card_list)) {
        card_row->removeWidget(card);
        delete card;
    }
    card_list.clear();
}

void main_windos_widget_manager::reset_every_card()
{
    for (instrument_type_widget *card : qAsConst(card_list))
        card->reset_connect_state();
}

// An empty address (a USB connect with no port listed) names no card.
void main_windos_widget_manager::select_cards_of_address(const QString &address)
{
    for (instrument_type_widget *card : qAsConst(card_list))
        card->set_selected(!address.isEmpty() && (card->usb_port() == address || card->ethernet_address() == address));
}

void main_windos_widget_manager::instrument_widget_connect_slot(ushort type, QString set_value)
{
    emit device_window_connect_send(type, set_value);
}

void main_windos_widget_manager::instrument_widget_connect_taken_slot(QString address)
{
    // Replaces the record of an earlier connect, and the selection below moves to the new address.
    // Progress 0 here means that none has been reported yet.
    connect_under_way = connect_shown{address, 0, QString()};
    select_cards_of_address(address);
    for (instrument_type_widget *card : qAsConst(card_list)) {
        if (card->is_selected())
            card->show_connecting();
    }
}

// A refresh makes new cards: those of the connect's address take up what
// the cards before them showed of it.
void main_windos_widget_manager::show_connect_on_cards()
{
    select_cards_of_address(connect_under_way->address);
    for (instrument_type_widget *card : qAsConst(card_list)) {
        if (!card->is_selected())
            continue;
        card->show_connecting();
        // A progress of 0 would end the connect on the card.
        if (connect_under_way->progress != 0)
            card->set_connect_progress(connect_under_way->progress);
        card->set_connect_state_text(connect_under_way->state_text);
    }
}

void main_windos_widget_manager::instrument_widget_connect_state_slot(QString text)
{
    if (connect_under_way)
        connect_under_way->state_text = text;
    for (instrument_type_widget *card : qAsConst(card_list)) {
        if (card->is_selected())
            card->set_connect_state_text(text);
    }
}

// Ends a declined connect as well as a disconnect. Dropping the record keeps a later list from
// showing the old connect on its new cards.
void main_windos_widget_manager::instrument_widget_disconnect_slot()
{
    connect_under_way.reset();
    reset_every_card();
}

void main_windos_widget_manager::instrument_widget_connect_process_bar_slot(uchar set_value, QString message)
{
    // A final result without a recognised instrument is a failed attempt: the
    // card must not stay looking connected.
    const bool failed = set_value == connect_result_final && instrument_identity_parse(message).texts.isEmpty();
    // A successful 101 keeps the record, so the cards of a later list still show the connection
    // until the disconnect. For example, 30 is stored as progress, while 0, or a 101 whose message
    // holds no identity, clears the record.
    if (failed || set_value == 0)
        connect_under_way.reset();
    else if (connect_under_way)
        connect_under_way->progress = set_value;
    for (instrument_type_widget *card : qAsConst(card_list)) {
        if (!card->is_selected())
            continue;
        if (failed)
            card->reset_connect_state();
        else
            card->set_connect_progress(set_value);
    }
}

// The old page leaves as a picture while the new one slides in live. With a width of 1000, going
// forward moves the picture to -1000 and the new page from 1000 to 0; going back mirrors this and
// shows page 0, whatever index says.
void main_windos_widget_manager::page_slide(QStackedWidget *stack, QStackedWidget *inner, bool back, uint index)
{
    if (!snapshot_label || !stack || !inner || !stack->currentWidget())
        return;
    const int w = stack->width();
    const int h = stack->height();
    const int x = stack->x();
    snapshot_label->resize(w, h);
    // Grabbed before the inner page is hidden and the index changes, or the picture would miss the
    // old content.
    snapshot_label->setPixmap(stack->currentWidget()->grab());
    snapshot_label->raise();
    if (inner->currentWidget())
        inner->currentWidget()->hide();

    animation->set_slide_animation(snapshot_label, QRect(x, 0, w, h), QRect(back ? w : -w, 0, w, h), false);
    stack->setCurrentIndex(back ? 0 : int(index));
    if (inner->currentWidget())
        inner->currentWidget()->show();
    animation->set_slide_animation(stack->currentWidget(), QRect(back ? -w : w, 0, w, h), QRect(0, 0, w, h), true);
    animation->start_slide();
}
