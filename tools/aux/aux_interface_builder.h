#pragma once

#include "tools/aux/aux_input.h"
#include "tools/aux/aux_output.h"
#include "tools/aux/ch_output.h"
#include "tools/aux/output_channel_panel.h"

#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/measurement_records.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QGridLayout;
class QLayout;
class QSpacerItem;
class QWidget;

// The AUX window's model: its copy of the instrument description, the output
// counts, and the three panels it builds from them. It answers the window's
// value questions from the parameter store and the newest record, and keeps
// the settings pages of application "aux" (one page per output: function
// "aux" for AUX outputs, "ch_out" for CH outputs).
class aux_interface_builder
{
public:
    // The panels' rows; a description announcing more outputs gets these.
    static constexpr int max_aux_channels = 4;
    static constexpr int max_ch_channels = 2;

    // The panels go (deleted later) and leave the output column with the
    // spacer this builder put there.
    void drop_panels(QGridLayout *outputs_layout);
    // Takes a copy of the process-wide description. False, with both counts
    // 0, when it has no AUX channels.
    bool copy_description();
    void build_aux_input_panel(QLayout *layout, QWidget *container);
    void build_aux_output_panel(QGridLayout *layout, QWidget *container);
    // Nothing without CH outputs; otherwise the panel below the AUX outputs
    // and one spacer below it.
    void build_ch_output_panel(QGridLayout *layout, QWidget *container);

    int aux_count() const { return aux_channels; }
    int ch_count() const { return ch_channels; }
    aux_input *aux_input_panel() const { return input_panel; }
    aux_output *aux_output_panel() const { return aux_panel; }
    ch_output *ch_output_panel() const { return ch_panel; }

    static double aux_input_value(int channel, const rxy_measure_info_t &record);
    // The measured value of the row's source; 0 without the panel.
    double source_value(int channel, const rxy_measure_info_t &record) const;
    double ch_source_value(int channel, const rxy_measure_info_t &record) const;

    bool input_of_source(int number, int *input) const;
    // The voltage names, or the current names when the source's demodulator
    // reads a signal input set to current.
    QStringList aux_sensitivity_list(int number) const;
    QStringList ch_sensitivity_list(int number) const;
    void refresh_aux_sensitivity_list(int channel);
    void refresh_ch_sensitivity_list(int channel);
    void refresh_sensitivity_lists();

    void show_aux_input_value(double value, int channel);
    // The row's settings from the store, then `display` as the measured
    // value of its source.
    void push_aux_output_readback(double display, int channel);
    void push_ch_output_readback(double display, int channel);

    // Pages from the parameter store; refused (false) when the store got no
    // configuration block since the panels were built. False also when a
    // page could not be written.
    bool save_pages(const QString &user);
    // Each stored page becomes the commands of its output panel.
    void load_pages(const QString &user);

private:
    // Parameter-store codes of an output's settings.
    struct store_codes {
        int source, sensitivity, voltage, expand, offset;
    };
    static const store_codes aux_codes;
    static const store_codes ch_codes;

    QStringList sensitivity_list(const aux_description &section, int number) const;
    output_channel_panel::description_record output_record(const aux_description &section, int rows,
                                                           int channels) const;
    void refresh_sensitivity_list(output_channel_panel *panel, const aux_description &section, int channel);
    void push_readback(output_channel_panel *panel, const store_codes &codes, double display, int channel);
    bool save_output_pages(const QString &family, const output_panel_figures &figures, const store_codes &codes,
                           int channels, const QString &user);
    void load_output_pages(const QString &family, output_channel_panel *panel, const output_panel_figures &figures,
                           int channels, const QString &user);
    quint64 stored_time_stamp() const;

    instrument_description description;
    int aux_channels = 0;
    int ch_channels = 0;
    device_state_store store;
    QPointer<aux_input> input_panel;
    QPointer<aux_output> aux_panel;
    QPointer<ch_output> ch_panel;
    QSpacerItem *outputs_spacer = nullptr; // owned by the output column while there
    // Time stamp of the store's newest record when the panels were built.
    quint64 built_time_stamp = 0;
};
