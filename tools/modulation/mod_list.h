#pragma once

#include "tools/modulation/modulation_demodulators.h"
#include "tools/modulation/modulation_option_box.h"
#include "tools/modulation/side_band_kinds.h"
#include "tools/modulation/side_band_view.h"

#include "toolkit/component_entry.h"
#include "toolkit/read_back_filter.h"

#include <QJsonObject>
#include <QMap>
#include <QVector>
#include <QWidget>

#include <array>

class mod_list_form;
class QLineEdit;

// The channel list of the Modulation section: switches the analysis of one
// modulation channel on and off, picks its mode and the sources and
// frequencies of the upper side band, the carrier and the lower side band,
// and turns them into the configuration of the channel's three demodulators
// and two frequency combinations. It shows one channel at a time and keeps
// the settings of both; the side-band page shows the same seven values and
// the two panels pass them to each other (modem_cfg_sync_signal / _slot).
class mod_list : public QWidget, public side_band_kinds
{
    Q_OBJECT

public:
    // Entry layout: 0 enable, 1 mode (one list of mode names per channel),
    // then per channel pairs (channel 0 first): 3 carrier source (lists: AM
    // and FM names, PM names), 5 carrier order (F1 order range), 7 carrier
    // frequency (range), 9 lower order (F2 order range), 11 upper source
    // (lists as the carrier's), 13 upper order (F2 order range), 15 upper
    // frequency (range). The value slots hold the settings of both channels.
    struct panel_description {
        std::array<component_entry, 17> entries;
        int demodulator_count = modulation_demodulators::addressable;
    };
    enum entry : int {
        enable_entry = 0,
        mode_entry = 1,
        carrier_source_entry = 3,
        carrier_order_entry = 5,
        carrier_frequency_entry = 7,
        lower_order_entry = 9,
        upper_source_entry = 11,
        upper_order_entry = 13,
        upper_frequency_entry = 15,
    };

    // Every command of this panel carries its demodulator or combination
    // number, so the model's indexed flag changes nothing here.
    mod_list(QWidget *parent, const panel_description &description, unsigned channel, bool indexed);
    ~mod_list() override;

    // Shows another modulation channel; its read-back counts start again.
    void set_channel(unsigned channel);
    void set_modulation_demod_channels(const QVector<quint16> &demodulators);
    // Kind 0 (enable) and 1 (mode) at once, without the read-back filter.
    void set_parameter_value(double value, unsigned kind);
    // A value the instrument reports, shown on its sixth differing report.
    void readback_parameter_value(double value, unsigned kind);
    // The keys of one channel's settings page; leaves that channel switched off.
    void apply_page_settings(const QMap<QString, QString> &page, unsigned channel);

    // The held settings, for saving a page: entry + channel.
    double held_value(int entry, unsigned channel) const;

signals:
    void command_signal(QString text);
    void modem_mode_demod_cfg_signal(uint mode);
    void modem_enable_signal(uint enable, ushort channel);
    void modem_mode_signal(uint mode);
    void modem_cfg_sync_signal(int carrier_source, int carrier_order, double carrier_frequency, int mod_upper_source,
                               int mod_upper_order, double mod_upper_frequency, int mod_lower_order);

public slots:
    void modem_mode_display_set_slot(uint set_value);
    void modem_cfg_sync_slot(int carrier_source, int carrier_order, double carrier_frequency, int mod_upper_source,
                             int mod_upper_order, double mod_upper_frequency, int mod_lower_order);
    void combobox_handle_slot(int index);
    void edit_handle_slot();
    void on_mod_enable_button_clicked(bool checked);

private:
    double &value(int first_entry);
    double value(int first_entry) const;
    // A held source or order as the whole number it is sent as.
    int whole(int first_entry) const;
    bool is_pm() const;
    std::optional<quint16> demodulator(int k) const;
    int combination_base() const;

    void send_configuration(int mode);
    QString pm_configuration() const;
    QString side_band_configuration();
    void carrier_source_chosen(int index);
    void upper_source_chosen(int index);
    void frequency_entered(QLineEdit *edit);
    void emit_exchange();
    void send(const QString &text);

    void set_mode(int mode);
    void set_carrier_source(int source);
    void set_upper_source(int source);
    void set_upper_frequency(double hertz);
    void show_carrier_frequency();
    void show_held_values();
    void apply(double reported, unsigned kind);
    void load_help_notes();

    mod_list_form *form;
    panel_description description;
    unsigned channel;
    modulation_demodulators demodulators;
    read_back_filter filter;
    QJsonObject notes;
    modulation_option_box mode_box;
    side_band_view sources;
};
