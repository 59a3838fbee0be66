#pragma once

#include "toolkit/component_entry.h"
#include "toolkit/read_back_filter.h"

#include <QJsonObject>
#include <QWidget>

#include <array>

class mod_demod_result_form;

// The "Demodulator Results" box of the Modulation section: the demodulated
// carrier amplitude of the shown modulation channel and one modulation value
// whose meaning follows the mode (signal amplitude in AM, frequency
// deviation in FM, phase deviation in PM). It only shows what the window
// model computes.
class mod_demod_result : public QWidget
{
    Q_OBJECT

public:
    // Only the value slots are used: 0 the mode, 1 the carrier amplitude
    // (volts), 2 the modulation value (volts, hertz or degrees).
    struct panel_description {
        std::array<component_entry, 3> entries;
    };
    enum kind : int { mode_kind, carrier_kind, modulation_kind };

    mod_demod_result(QWidget *parent, const panel_description &description, unsigned channel);
    ~mod_demod_result() override;

    // The channel whose results follow; its read-back counts start again.
    void set_channel(unsigned channel);
    void readback_parameter_value(double value, int kind);
    void set_parameter_value(double value, int kind);

public slots:
    void modem_mode_display_set_slot(uint set_value);

private:
    void set_mode(int mode);
    void show_carrier(double volts);
    void show_modulation_value(double value, int mode);
    void load_help_notes();

    mod_demod_result_form *form;
    panel_description description;
    unsigned channel;
    read_back_filter filter;
    QJsonObject notes;
};
