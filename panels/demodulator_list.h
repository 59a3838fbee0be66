#pragma once

#include "panels/demodulator_panel.h"

#include <QVector>

class demodulator_list_form;

// The rows of the lock-in window's "Demodulators" tab: one row per
// demodulator, up to eight, and a header with the auto buttons for every
// demodulator and the time-constant display type.
//
// Description: 74 entries, nine columns of eight rows (entry = column x 8 +
// row; column 0 flags the present rows) and the states of modulation
// channels 1 and 2 (entries 72 and 73). Option entries carry the
// instrument's list with its "empty" placeholders.
// Kinds of the setters, per row: 0 signal source, 1 reference source,
// 2 harmonic, 3 demodulator frequency, 4 phase, 5 filter slope, 6 time
// constant, 7 sync; kind 8 is the state of the modulation channel given as
// the row (0 or 1): while it is 1 the demodulators of that channel are held.
class demodulator_list : public demodulator_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<74>;

    // fixed_first_source: the first demodulator of each modulation channel
    // keeps its signal source fixed (the window sets it on "ZI2012").
    demodulator_list(QWidget *parent, const panel_description &description, const QString &model,
                     bool fixed_first_source);
    ~demodulator_list() override;

    using parameter_panel::apply_page_settings;
    using parameter_panel::channel_count;

protected:
    int entry_of(int column, int row) const override;
    bool is_held(int row) const override;
    void reapply_modulation_lock() override;
    std::vector<page_key> page_keys(int channel) const override;

private:
    // Holds (state 1) or releases (0) the demodulators of a modulation channel.
    void apply_modulation_lock(int state, int modulation_channel);

    demodulator_list_form *form;
    // Whether each row's signal source could be chosen when the panel was
    // built; a released modulation channel does not enable the others.
    QVector<bool> source_enabled;
};
