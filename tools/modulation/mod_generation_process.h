#pragma once

#include "tools/modulation/generation_engine.h"

#include "toolkit/component_entry.h"

#include <QWidget>

#include <array>

class mod_generation_process_form;

// The generation page of the modulation window: the generation of one
// modulation channel as a block picture (modulating wave, carrier wave,
// modulator, offset and output port) with the controls of its settings. It
// edits the same settings as the generation list; what it shows follows the
// window model's setters.
class mod_generation_process : public QWidget
{
    Q_OBJECT

public:
    // Entries as generation_engine numbers them.
    struct panel_description {
        std::array<component_entry, generation_engine::entry_count> entries;
    };

    mod_generation_process(QWidget *parent, const panel_description &description, unsigned channel, bool indexed);
    ~mod_generation_process() override;

    // Shows another modulation channel and titles the page with it; its
    // read-back counts start again.
    void set_channel(unsigned channel);
    // Generation kinds (generation_engine::kind); this page takes no
    // generation state, and the load only through the read-back.
    void set_parameter_value(double value, unsigned kind);
    void readback_parameter_value(double value, unsigned kind);

signals:
    void command_signal(QString text);
    void impedance_signal(int high);
    void sine_channel_signal(ushort channel);

public slots:
    void modem_mode_display_set_slot(uint set_value);
    void combobox_handle_slot(int index);
    void edit_handle_slot();

private:
    void show_mode(int mode);
    void apply(double value, unsigned kind);
    void set_title();
    void send(const QString &text);
    void load_notes();

    mod_generation_process_form *form;
    panel_description description;
    generation_engine engine;
};
