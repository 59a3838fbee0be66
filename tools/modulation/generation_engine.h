#pragma once

#include "tools/modulation/modulation_option_box.h"

#include "toolkit/component_entry.h"
#include "toolkit/read_back_filter.h"

#include <QJsonObject>
#include <QString>

class QLabel;
class QLineEdit;
class QObject;

// What the generation list and the generation page share: the generation
// settings of the shown modulation channel as the two panels remember,
// show, filter and send them. Amplitude and offset are shown halved while
// the sine output drives a 50 ohm load, and the AM depth, held as a
// fraction, is shown as a percentage; typed values are converted back before
// they are clamped, held and sent.
class generation_engine
{
public:
    // Generation parameter kinds, shared by both panels' setters.
    enum kind : unsigned {
        enable_kind,
        mode_kind,
        carrier_source_kind,
        unused_kind,
        amplitude_kind,
        offset_kind,
        phase_kind,
        load_kind,
        frequency_source_kind,
        frequency_kind,
        depth_kind,
    };
    // Entries as the generation page numbers them (the list's are one
    // higher); a "+ channel" entry is one of a pair, channel 0 first.
    enum entry : int {
        mode_entry = 0,             // + channel: mode names
        carrier_source_entry = 2,   // one option list per channel
        port_entry = 3,             // "sineout %1" per channel
        amplitude_entry = 4,        // volts, as sent
        offset_entry = 5,           // volts, as sent
        phase_entry = 6,            // degrees, -180..180
        load_entry = 7,             // 0: 50 ohm, 1: high impedance
        frequency_source_entry = 8, // + channel
        frequency_entry = 10,       // + channel, hertz
        am_depth_entry = 12,        // + channel, fraction
        fm_deviation_entry = 14,    // + channel, hertz
        pm_deviation_entry = 16,    // + channel, degrees
    };
    static constexpr int entry_count = 18;

    struct widgets {
        QComboBox *carrier_source = nullptr;
        QComboBox *frequency_source = nullptr;
        QLineEdit *amplitude = nullptr;
        QLineEdit *offset = nullptr;
        QLineEdit *phase = nullptr;
        QLineEdit *frequency = nullptr;
        QLineEdit *depth = nullptr;
        QLabel *depth_label = nullptr;
    };

    // The controls of a form that names them as both generation forms do.
    template <typename form_type> static widgets widgets_of(const form_type &form)
    {
        widgets w;
        w.carrier_source = form.carrier_freq_source_combobox;
        w.frequency_source = form.modulator_freq_source_combobox;
        w.amplitude = form.sine_out_voltage_value_edit;
        w.offset = form.sine_out_offset_value_edit;
        w.phase = form.sine_out_phase_value_edit;
        w.frequency = form.modulator_frequency_edit;
        w.depth = form.modulator_depth_edit;
        w.depth_label = form.modulator_depth_label;
        return w;
    }

    // `entries` are the panel's own, numbered as above.
    generation_engine(component_entry *entries, const widgets &controls, unsigned channel, bool indexed);

    // Keeps the help notes for the depth edit and gives the shared controls theirs.
    void set_notes(const QJsonObject &notes);
    unsigned channel() const { return shown_channel; }
    int mode() const;
    double held(int first_entry) const;

    // Fills the boxes with the channel's options and shows its source and
    // frequency; its read-back counts start again.
    void set_channel(unsigned channel);
    void fill_carrier_sources(const QStringList &options);
    void fill_frequency_sources(const QStringList &options);

    // Remembers the mode; modes 0..2 also relabel and re-show the depth.
    bool show_mode(int mode);
    void show_depth_value(double value);
    void show_load_impedance(bool high);
    void show_frequency_source(int index);
    void show_carrier_source(int index);
    // Kinds 2 and 4..10 at once, as the read-back applies them.
    void apply(double value, unsigned kind);

    // Whether a reported value of kind 2 or 4..10 is to be applied now (its
    // sixth differing report).
    bool offer(unsigned kind, double reported);
    // The same count for kinds the panel compares itself (0 and 1).
    bool offer(unsigned kind, double shown, double reported);

    // Command texts of the user's choices and entries; empty for none.
    QString option_chosen(const QObject *sender, int row);
    QString edit_finished(QLineEdit *edit);
    QString parameter_command(int code, const QString &value, unsigned channel) const;
    QString modulation_command(int code, const QString &value, unsigned channel) const;

private:
    double &at(int first_entry);
    int depth_entry() const;
    double shown_value(unsigned kind) const;
    double display_factor(QLineEdit *edit) const;
    bool high_impedance() const;
    void show_sine_values();
    void show_held(QLineEdit *edit);

    component_entry *entries;
    widgets controls;
    unsigned shown_channel;
    bool indexed_commands;
    QJsonObject notes;
    read_back_filter filter;
    modulation_option_box carrier_box;
    modulation_option_box source_box;
};
