#pragma once

// Panel descriptions filled from a capability fixture the way the lock-in
// window fills them: option entries carry the instrument's lists with their
// "empty" placeholders, row panels flag the rows below the section's count.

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

class fixture_panels
{
public:
    // `fixture`: a file of the test data folder, e.g. "da2011_capability.json".
    explicit fixture_panels(const char *fixture);
    // The description of a connected instrument.
    explicit fixture_panels(const instrument_description &connected);

    demodulator_list::panel_description demodulator_rows() const;
    demodulator_process::panel_description demodulator_page() const;
    equation_process::panel_description equation_page() const;
    // The oscillator panels and pages share one description.
    osci_list::panel_description oscillator() const;
    multi_freq_list::panel_description manual_frequency_rows() const;
    component_entry manual_frequency_page(int channel) const;
    QList<QList<quint16>> modulation_demod_channels() const;
    // The reference-input panels and pages share one description.
    ref_in_list::panel_description reference_input() const;
    sample_rate_list::panel_description trigger_rows() const;
    sample_rate_process::panel_description trigger_page() const;
    signal_in_list::panel_description signal_input_rows() const;
    // demodulator_view: the page that follows a demodulator's signal source.
    signal_in_process::panel_description signal_input_page(bool demodulator_view) const;
    // The sine-output panels and pages share one description.
    sine_out_list::panel_description sine_output(int channel) const;
    QString model() const { return description.model; }

    bool parsed = false;
    instrument_description description;
};
