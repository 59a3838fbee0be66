#pragma once

#include "tools/modulation/modulation_demodulators.h"
#include "tools/modulation/side_band_kinds.h"
#include "tools/modulation/side_band_view.h"

#include "toolkit/component_entry.h"
#include "toolkit/read_back_filter.h"

#include <QMap>
#include <QVector>
#include <QWidget>

#include <array>

class mod_demod_process_form;
class QLineEdit;

// The side-band page of the Modulation section: the carrier and side-band
// set-up of one modulation channel in AM and FM as a block picture, with the
// actual frequencies of its three demodulators. It edits the same seven
// values as the channel list and passes them on after every change
// (modem_cfg_sync_signal), taking the list's changes in modem_cfg_sync_slot.
class mod_demod_process : public QWidget, public side_band_kinds
{
    Q_OBJECT

public:
    // Entry layout: 0 enable, 1 mode, then per channel pairs (channel 0
    // first): 2 carrier source (lists: AM and FM names, PM names), 4 carrier
    // order (F1 order range), 6 carrier frequency (range), 8 upper source,
    // 10 upper order (F2 order range), 12 upper frequency (range), 14 lower
    // order (F2 order range); 16, 17, 18 the actual frequencies of the three
    // demodulators.
    struct panel_description {
        std::array<component_entry, 19> entries;
        int demodulator_count = modulation_demodulators::addressable;
    };
    enum entry : int {
        enable_entry = 0,
        mode_entry = 1,
        carrier_source_entry = 2,
        carrier_order_entry = 4,
        carrier_frequency_entry = 6,
        upper_source_entry = 8,
        upper_order_entry = 10,
        upper_frequency_entry = 12,
        lower_order_entry = 14,
        demod_frequency_entry = 16,
    };
    // The setters' kinds beyond the side-band ones.
    enum demod_frequency_kind : unsigned {
        demod_frequency_1_kind = upper_frequency_kind + 1,
        demod_frequency_2_kind,
        demod_frequency_3_kind,
    };

    mod_demod_process(QWidget *parent, const panel_description &description, unsigned channel);
    ~mod_demod_process() override;

    // Shows another modulation channel; its read-back counts start again.
    void set_channel(unsigned channel);
    void set_modulation_demod_channels(const QVector<quint16> &demodulators);
    // Kinds 0 (enable), 1 (mode) and 9..11 (demodulator frequencies) at once.
    void set_parameter_value(double value, unsigned kind);
    // A value the instrument reports, taken on its sixth differing report.
    void readback_parameter_value(double value, unsigned kind);
    // One channel's carrier and side-band keys of a settings page.
    void apply_page_settings(const QMap<QString, QString> &page, unsigned channel);

signals:
    void command_signal(QString text);
    void modem_cfg_sync_signal(int carrier_source, int carrier_order, double carrier_frequency, int mod_upper_source,
                               int mod_upper_order, double mod_upper_frequency, int mod_lower_order);
    void modem_cfg_sync(int carrier_source, int carrier_order, double carrier_frequency, int mod_upper_source,
                        int mod_upper_order, double mod_upper_frequency, int mod_lower_order);

public slots:
    // The mode chosen in another panel: the source lists follow it.
    void modem_mode_display_set_slot(uint set_value);
    void modem_cfg_sync_slot(int carrier_source, int carrier_order, double carrier_frequency, int mod_upper_source,
                             int mod_upper_order, double mod_upper_frequency, int mod_lower_order);
    void combobox_handle_slot(int index);
    void edit_handle_slot();

private:
    double &value(int first_entry);
    double value(int first_entry) const;
    const component_description &range(int first_entry) const;
    int whole(int first_entry) const;
    int combination_base() const;

    void set_mode(int mode);
    void show_carrier_source(int source);
    void show_upper_source(int source);
    void show_upper_frequency(double hertz);
    void show_orders();
    void show_held_values();
    void relabel();
    void carrier_source_chosen(int index);
    void upper_source_chosen(int index);
    QString edit_committed(QLineEdit *edit, double committed);
    void apply(double reported, unsigned kind);
    void correct_lower_order(double reported);
    void emit_exchange();
    void load_help_notes();

    mod_demod_process_form *form;
    panel_description description;
    unsigned channel;
    modulation_demodulators demodulators;
    read_back_filter filter;
    side_band_view sources;
};
