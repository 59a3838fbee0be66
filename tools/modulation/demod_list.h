#pragma once

#include "tools/modulation/demod_rows_panel.h"

#include "toolkit/component_entry.h"

#include <array>

class demod_list_form;

// The "Demodulators" panel of the Modulation section: one row for each of
// the three demodulators of the shown modulation channel, with harmonic,
// phase, filter slope, time constant and sync, auto phase and auto filter,
// and the demodulator's sources and frequency shown. On the channel list's
// mode announcement it sends the preset that readies the three
// demodulators for side-band (AM, FM) or PM demodulation.
class demod_list : public demod_rows_panel
{
    Q_OBJECT

public:
    // Entries: 0 not read, 1 the recorded modulation mode, then nine columns
    // of three rows (entry 2 + 3c + r; the columns are demod_row_engine's
    // kinds, column 0 the row-present flag).
    struct panel_description {
        std::array<component_entry, 29> entries;
        int demodulator_count = modulation_demodulators::addressable;
    };
    static constexpr int head_entries = 2;

    // `dual_channel`: the instrument has two signal inputs, so CH-2 analyses
    // the second one.
    demod_list(QWidget *parent, const panel_description &description, unsigned channel, bool dual_channel);
    ~demod_list() override;

signals:
    void tc_display_mode_signal(ushort mode);

public slots:
    void modem_demod_configure_slot(uint modem_mode);
    void modem_mode_display_set_slot(uint set_value);
    void time_constant_type_change_slot(ushort type);
    void on_time_constant_type_combobox_currentIndexChanged(int index);

private:
    QString pm_preset() const;
    QString side_band_preset() const;
    void update_rows() override;
    bool addresses_all(const QObject *button) const override;
    void load_help_notes();

    demod_list_form *form;
    panel_description description;
    bool dual_channel;
};
