#pragma once

#include "tools/modulation/demod_rows_panel.h"

#include "toolkit/component_entry.h"

#include <array>

class mod_pm_demod_process_form;

// The PM demodulation page of the Modulation section: the two demodulators
// in series that demodulate a phase-modulated signal, as two blocks over a
// block picture. The user sets each one's harmonic, phase, filter slope,
// time constant and sync and starts auto phase and auto filter; the sources
// and the frequency are shown. The time-constant display type chosen here
// is announced (tc_display_mode_signal) for the demodulator rows to follow.
class mod_pm_demod_process : public demod_rows_panel
{
    Q_OBJECT

public:
    // Nine columns of three rows (entry 3c + r; the columns are
    // demod_row_engine's kinds, column 0 the row-present flag). The form has
    // widgets for rows 0 and 1 only.
    struct panel_description {
        std::array<component_entry, 27> entries;
        int demodulator_count = modulation_demodulators::addressable;
    };

    mod_pm_demod_process(QWidget *parent, const panel_description &description, unsigned channel);
    ~mod_pm_demod_process() override;

public slots:
    void time_constant_combobox_handle_slot(int index);

private:
    // Titles each block with its demodulator.
    void update_rows() override;
    void load_help_notes();

    mod_pm_demod_process_form *form;
    panel_description description;
};
