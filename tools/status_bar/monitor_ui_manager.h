#pragma once

#include "model/instrument_description.h"

#include <QMetaType>
#include <QString>

// The status bar's model: the indicators its status signals address and its
// copy of the instrument description, of which it reads the model
// identifier and the signal-input and oscillator counts.
class monitor_ui_manager
{
public:
    enum status_display_type : qint32 {
        input_overload_1 = 0,
        gain_overload_1 = 1,
        input_overload_2 = 2,
        gain_overload_2 = 3,
        pll_status_1 = 4,
        pll_status_2 = 5,
        record_status = 6,
        communication_status = 7,
    };

    // Copies the process-wide description.
    void refresh_description();
    QString model_name() const { return copy.model; }
    // "Instrument Channel"; 0 before the first copy.
    qint16 input_count() const { return qint16(copy.instrument_channels); }
    // The oscillators the description lists; 0 before the first copy.
    int oscillator_count() const { return int(copy.lock_in.oscillators.size()); }

private:
    instrument_description copy;
};

Q_DECLARE_METATYPE(monitor_ui_manager::status_display_type)
