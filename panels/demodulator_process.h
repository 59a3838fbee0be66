#pragma once

#include "panels/demodulator_panel.h"

class demodulator_process_form;

// The block-picture page of one demodulator: the controls of one row of the
// demodulator rows over the picture of its signal path. The window builds it
// for demodulator 1 and switches it with set_channel.
//
// Description: 10 entries; entry k for k = 1 to 8 is column k of a row of
// the demodulator rows (entry 0 is unused), entry 9 the modulation lock of
// the shown demodulator. Kinds 0 to 7 as the rows; kind 8 is the lock of the
// shown demodulator. The read-back reports a shown value of kinds 0 to 4, 6
// and 7.
class demodulator_process : public demodulator_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<10>;

    demodulator_process(QWidget *parent, const panel_description &description, int channel, const QString &model,
                        bool fixed_first_source);
    ~demodulator_process() override;

    using parameter_panel::set_channel;

signals:
    // The user chose reference source `reference_source` for demodulator
    // `channel` (0-based); emitted before the command.
    void osc_area_update_signal(short channel, int reference_source);

protected:
    int entry_of(int column, int row) const override;
    bool is_held(int row) const override;
    void reapply_modulation_lock() override;
    bool redraws_kind(unsigned kind) const override;
    void reference_chosen(int row, int index) override;
    void channel_changed() override;

private:
    // Holds (state not 0) or releases the shown demodulator.
    void apply_modulation_lock(int state);
    // The first demodulator of modulation channel 1, and of channel 2 when
    // the first signal source is fixed: its signal source is never chosen.
    bool is_modulation_carrier(int demodulator) const;

    demodulator_process_form *form;
};
