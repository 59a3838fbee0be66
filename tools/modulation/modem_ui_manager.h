#pragma once

#include "tools/modulation/modulation_demodulators.h"

#include "model/device_state_store.h"
#include "model/instrument_description.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

class QLayout;
class QQuickWidget;
class QWidget;
class demod_list;
class generation_list;
class mod_demod_process;
class mod_demod_result;
class mod_generation_process;
class mod_list;
class mod_pm_demod_process;

// The modulation window's model: its copy of the instrument description, the
// seven panels it builds from it into the window's containers and wires to
// each other and to the parameter store, the refresh of those panels from
// the store for the shown modulation channel (filtered on every tick, at
// once on a channel switch) and the settings pages "modulate" of each
// modulation channel.
class modem_ui_manager : public QObject
{
    Q_OBJECT

public:
    explicit modem_ui_manager(QObject *parent);
    ~modem_ui_manager() override;

    // Schedules the panels for deletion and forgets them at once.
    void clear_panels();
    // Copies the process-wide description; false when it has no modulation
    // section. On a model whose generation commands carry no channel number
    // only the first section is kept: a second channel's generation
    // commands would change the first channel's generation.
    bool load_instrument_description();
    int modulation_channel_count() const { return int(description.modulation_channels.size()); }

    // Each builds its panel from the description into the container (added
    // to `layout` when there is one); nothing without a modulation section.
    void build_mod_list(QLayout *layout, QWidget *container);
    void build_demod_list(QLayout *layout, QWidget *container);
    void build_mod_demod_process(QLayout *layout, QWidget *container);
    void build_mod_pm_demod_process(QLayout *layout, QWidget *container);
    void build_mod_demod_result(QLayout *layout, QWidget *container);
    void build_generation_list(QLayout *layout, QWidget *container);
    void build_mod_generation_process(QLayout *layout, QWidget *container);
    // The panels' signals to each other and the store writes of their mode
    // and enable changes; once per build, after every panel exists.
    void connect_panels();
    // Each view's caption item gets the key as text on the sections' grey.
    void set_title_labels(const QMap<QString, QQuickWidget *> &labels, QWidget *owner);

    mod_list *mod_list_panel() const;
    demod_list *demod_list_panel() const;
    generation_list *generation_list_panel() const;
    mod_demod_process *mod_demod_process_panel() const;
    mod_pm_demod_process *mod_pm_demod_process_panel() const;
    mod_demod_result *mod_demod_result_panel() const;
    mod_generation_process *mod_generation_process_panel() const;

    // A change in the generation mode the instrument reports ("SMOD" 1 to 3:
    // AM, FM, PM) becomes the channel's mode in the store, so that a mode set
    // at the instrument shows in every panel and is what a saved page keeps.
    // Only a change counts: reports sent before the instrument took the
    // user's pick repeat the old mode and never undo the pick.
    void take_reported_mode(quint16 c);
    // The channel's mode in the store, as this connection's: a page saves it.
    void store_mode(quint16 c, int32_t mode);
    // The reports from here on are compared with the current ones; called on
    // every rebuild and page load, whose mode stands against older reports.
    void note_reported_modes();
    // The refresh: each panel offered the stored values of channel c.
    void flush_mod_list(quint16 c);
    void flush_demod_list(quint16 c);
    void flush_mod_demod_process(quint16 c);
    void flush_mod_pm_demod_process(quint16 c);
    void flush_mod_demod_result(quint16 c);
    void flush_generation_list(quint16 c);
    void flush_mod_generation_process(quint16 c);
    // The channel switch: each panel shows channel c, and its stored values
    // at once when the instrument has reported since the rebuild; before
    // that the store holds an earlier instrument's values.
    void show_mod_list(quint16 c);
    void show_demod_list(quint16 c);
    void show_mod_demod_process(quint16 c);
    void show_mod_pm_demod_process(quint16 c);
    void show_mod_demod_result(quint16 c);
    void show_generation_list(quint16 c);
    void show_mod_generation_process(quint16 c);

    // The demodulators that serve modulation channel c: at most three
    // indices of its "Demod Channel" list, or 0, 1, 2 (CH-1) and 4, 5, 6
    // without a list.
    QVector<quint16> demod_channels_of(quint16 c) const;

    // Saves the page of every modulation channel under `user` from the
    // parameter store; true when the store took every page. Refused (false,
    // logged) while the store has heard nothing from the instrument since
    // note_rebuild, which the window calls on every rebuild.
    bool save_page(const QString &user);
    void note_rebuild();
    bool reported_since_rebuild() const { return mark.reported_since(store); }
    // Applies the stored page of every modulation channel.
    void load_page(const QString &user);

    // The modulation channel the window shows; the store handlers write it.
    quint16 current_channel = 0;

public slots:
    // Mode 2 (PM) puts up the PM rows, any other mode the side-band page.
    void mod_demod_process_display_slot(uint index);

private:
    // The seven carrier and side-band values of a channel, as the channel
    // list and the side-band page hold them.
    struct side_band_values {
        int carrier_source = 0;
        double carrier_order = 0;
        double carrier_frequency = 0;
        int upper_source = 0;
        double upper_order = 0;
        double upper_frequency = 0;
        double lower_order = 0;
    };
    struct result_values {
        double carrier;
        double modulation;
    };
    struct kind_value {
        unsigned kind;
        double value;
    };

    void connect_mode_signals();
    void put_up_demodulation_page(bool pm);

    // Reads of the store; 0 where the store holds no such value.
    int modem_int(int code, quint16 c) const;
    double modem_real(int code, quint16 c) const;
    int lock_in_int(int code, int index, int record = 0) const;
    double lock_in_real(int code, int index, int record = 0) const;
    int demod_int(int code, std::optional<quint16> demodulator) const;
    double demod_real(int code, std::optional<quint16> demodulator) const;
    rxy_measure_info_t newest_record() const;

    modulation_demodulators demodulators_of(quint16 c) const;
    // The frequency of a carrier or upper source: one of the two
    // oscillators, or the manual frequency of a demodulator.
    double source_frequency(int source, std::optional<quint16> demodulator) const;
    double upper_frequency(int upper_source) const;
    // From the channel's frequency-combination pair.
    side_band_values side_band_values_of(quint16 c) const;
    // In PM: the reference sources of the first two demodulators.
    side_band_values pm_references_of(quint16 c) const;
    // What the channel list holds in the channel's mode, and its pages save.
    side_band_values list_values_of(quint16 c) const;
    double demod_row_value(unsigned kind, std::optional<quint16> demodulator) const;
    result_values results_of(quint16 c, int mode) const;
    QVector<kind_value> generation_values_of(quint16 c) const;
    QVector<kind_value> depth_values_of(quint16 c) const;
    QVector<kind_value> generation_page_values_of(quint16 c) const;
    QMap<QString, QString> page_of(quint16 c) const;

    QPointer<mod_list> mod_list_pointer;
    QPointer<demod_list> demod_list_pointer;
    QPointer<generation_list> generation_list_pointer;
    QPointer<mod_demod_process> mod_demod_process_pointer;
    QPointer<mod_pm_demod_process> mod_pm_demod_process_pointer;
    QPointer<mod_demod_result> mod_demod_result_pointer;
    QPointer<mod_generation_process> mod_generation_process_pointer;
    device_state_store store;
    // The generation each channel reported at the last look (off until the
    // instrument reports).
    std::array<int, 2> reported_generation{{0, 0}};
    // Whether the channel's mode was set during this connection (picked,
    // loaded from a page, or reported); a rebuild forgets it, since the
    // instrument reports no mode while its generation is off.
    std::array<bool, 2> mode_set{{false, false}};
    instrument_description description;
    rebuild_mark mark;
};
