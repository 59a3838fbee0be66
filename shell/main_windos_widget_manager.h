#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class instrument_type_widget;
class lock_in_animation;

// Looks after the instrument page: one card per found instrument of a known
// model, the connect progress of the requesting card, the sliding switch
// between the instrument page and the tool-window area, and the three-dot
// logo animation.
class main_windos_widget_manager : public QWidget
{
    Q_OBJECT

public:
    static constexpr int logo_cycle_ms = 1000;

    // `contents` is the scroll area's contents widget; it becomes the parent
    // and receives the card row.
    explicit main_windos_widget_manager(QWidget *contents);
    ~main_windos_widget_manager() override;

    void create_snapshot_label(QWidget *page_stack);
    void set_logo_animation(const QList<QWidget *> &dots, const QList<QPoint> &starts, const QList<QPoint> &ends);
    void start_logo_animation();
    void stop_logo_animation();
    bool logo_animation_running() const { return logo_animation_flag; }
    // Each entry is [link kind "usb" or "ethernet", port or address, identity reply].
    void instrument_list_refresh(const QList<QStringList> &list);
    void page_slide(QStackedWidget *stack, QStackedWidget *inner, bool back, uint index);

    QList<instrument_type_widget *> cards() const { return card_list; }
    // The newest card of the row, or null.
    instrument_type_widget *last_card() const { return card_list.isEmpty() ? nullptr : card_list.last(); }

    // The card walks: take every card out of the row and delete it; put every
    // card back to idle (ring at 0, tool box enabled, button off), keeping the
    // selection; select exactly the cards whose USB port or Ethernet address
    // is `address`.
    void remove_every_card();
    void reset_every_card();
    void select_cards_of_address(const QString &address);

signals:
    void device_window_connect_send(ushort link_type, QString address);

public slots:
    // A card's connect click, relayed; the card shows nothing of it until
    // the request is taken.
    void instrument_widget_connect_slot(ushort type, QString set_value);
    // A connect request was taken (from a card or the connect dialog): the
    // cards of its address are selected and show the connect.
    void instrument_widget_connect_taken_slot(QString address);
    // The connect's state line, for the cards of the connect.
    void instrument_widget_connect_state_slot(QString text);
    void instrument_widget_disconnect_slot();
    void instrument_widget_connect_process_bar_slot(uchar set_value, QString message);

private:
    // What the cards of a connect show, from its request taken until it
    // ends, so that the cards a new list brings show it as well.
    struct connect_shown {
        QString address;
        uchar progress = 0;
        QString state_text;
    };

    void add_instrument_card(const QString &link_kind, const QString &address, const QString &serial, int family_code);
    void show_connect_on_cards();
    void logo_cycle_finished();

    bool logo_animation_flag = false;
    bool logo_prepared = false;
    QHBoxLayout *card_row;
    QList<instrument_type_widget *> card_list;
    std::optional<connect_shown> connect_under_way;
    QLabel *snapshot_label = nullptr;
    lock_in_animation *animation;
};
