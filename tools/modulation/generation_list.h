#pragma once

#include "tools/modulation/generation_engine.h"

#include "toolkit/component_entry.h"

#include <QMap>
#include <QWidget>

#include <array>

class generation_list_form;

// The "Generator" panel of the modulation window: switches the generation
// of the shown modulation channel on and off and sets its mode, carrier
// source, the sine output's amplitude, offset, phase and load, the
// modulating source and frequency, and the AM depth or the FM or PM
// deviation. It sends commands and never writes the parameter store; the
// load setting, which the instrument does not report, is announced with
// impedance_signal for the window model to store.
class generation_list : public QWidget
{
    Q_OBJECT

public:
    // Entries: 0 generation state, then generation_engine's entries one
    // higher (1 + channel modes, 3 carrier sources, ...).
    struct panel_description {
        std::array<component_entry, 19> entries;
    };
    static constexpr int state_entry = 0;

    // `indexed`: the model's commands carry the channel number.
    generation_list(QWidget *parent, const panel_description &description, unsigned channel, bool indexed);
    ~generation_list() override;

    // Shows another modulation channel; its read-back counts start again.
    void set_channel(unsigned channel);
    // Generation kinds 0..10 (generation_engine::kind).
    void readback_parameter_value(double value, unsigned kind);
    void set_parameter_value(double value, unsigned kind);
    // The instrument's mode index of the mode box (-1 for none).
    int current_mode_index() const;
    // Sends the generation settings of one channel's page, with that channel.
    void apply_page_settings(const QMap<QString, QString> &page, unsigned channel);

signals:
    void command_signal(QString text);
    void impedance_signal(int high);
    void modem_mode_signal(uint mode);
    void sine_channel_signal(ushort channel);

public slots:
    void modem_mode_display_set_slot(uint set_value);
    void combobox_handle_slot(int index);
    void edit_handle_slot();
    void button_handle_slot(bool checked);
    void on_generation_enable_button_clicked(bool checked);

private:
    void show_mode(int mode);
    void show_load_impedance(bool high);
    void apply(double value, unsigned kind);
    QString mode_command(int mode) const;
    void send(const QString &text);
    void load_notes();

    generation_list_form *form;
    panel_description description;
    generation_engine engine;
    modulation_option_box mode_box;
};
