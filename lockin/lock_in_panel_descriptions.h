#pragma once

#include "model/instrument_description.h"
#include "panels/demodulator_list.h"
#include "panels/demodulator_process.h"
#include "panels/equation_process.h"
#include "panels/multi_freq_list.h"
#include "panels/osci_list.h"
#include "panels/ref_in_list.h"
#include "panels/sample_rate_list.h"
#include "panels/sample_rate_process.h"
#include "panels/signal_in_list.h"
#include "panels/signal_in_process.h"
#include "panels/sine_out_list.h"

#include <QList>

// The entry tables of the lock-in window's panels: what each panel's
// description holds, filled from the instrument description. Option entries
// carry the instrument's whole list, "empty" placeholders included, since
// the panels map their rows to the instrument's indexes. A section key that
// is missing gives empty lists and zero ranges.
class lock_in_panel_descriptions
{
public:
    // Panels whose channels share one description take the key of channel 0.
    static signal_in_list::panel_description signal_in_rows(const instrument_description &d, int input);
    static signal_in_process::panel_description signal_in_page(const instrument_description &d, int input);
    // The channel view's page also holds the demodulators' signal sources.
    static signal_in_process::panel_description channel_signal_in_page(const instrument_description &d);
    static ref_in_list::panel_description ref_in(const instrument_description &d);
    static osci_list::panel_description oscillator(const instrument_description &d);
    // Rows flagged for the manual-frequency channels present.
    static multi_freq_list::panel_description multi_freq_rows(const instrument_description &d);
    static component_entry multi_freq_page(const instrument_description &d, int channel);
    // The range of channel 1 when the instrument has it, else of channel 0.
    static component_entry channel_multi_freq_page(const instrument_description &d);
    // Rows flagged for the demodulators present, up to eight.
    static demodulator_list::panel_description demodulator_rows(const instrument_description &d);
    static demodulator_process::panel_description demodulator_page(const instrument_description &d);
    // Each modulation channel's demodulators (0-based), in channel order.
    static QList<QList<quint16>> modulation_demod_channels(const instrument_description &d);
    static sample_rate_list::panel_description trigger_rows(const instrument_description &d);
    static sample_rate_process::panel_description trigger_page(const instrument_description &d);
    // The second output of a ZA2042 has no add-in; the rows show the TTL
    // phase only with TTL options, the pages always carry it.
    static sine_out_list::panel_description sine_out_rows(const instrument_description &d, int output);
    static sine_out_list::panel_description sine_out_page(const instrument_description &d, int output);
    static equation_process::panel_description equation_page(const instrument_description &d);

    // The models whose demodulator panels keep a signal source fixed.
    static bool is_zi2012(const instrument_description &d);
    static bool is_za2042(const instrument_description &d);
};
