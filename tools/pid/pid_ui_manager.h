#pragma once

#include "tools/pid/pid_control_table.h"

#include "model/component_description.h"
#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/option_index_map.h"

#include <QString>
#include <QStringList>

// The PID window's model: its copy of the instrument description and what
// follows from it (the option lists with the instrument's indexes, the value
// ranges, how a live value is shown), and the PID group of the parameter
// store, from which it builds the command texts of a PID channel. Option
// controls carry the instrument's index everywhere: in commands, in the
// store and in the settings pages.
class pid_ui_manager
{
public:
    // How a live value is written into its read-out.
    enum pid_display_kind { voltage = 0, current = 1, frequency = 2, phase = 3 };
    // PID channels the store holds and the window offers.
    static constexpr int max_channels = device_state_store::pid_count;

    // Takes a new copy of the process-wide description; false when it
    // declares no PID controller.
    bool take_description();
    const instrument_description &description() const { return copy; }
    // The description's PID controllers, at most four.
    int channel_count() const;

    // The option list of the input source, output source or sample interval
    // as the description gives it ("empty" placeholders included), and as
    // the combo boxes show it.
    QStringList option_names(pid_control control) const;
    const option_index_map &options(pid_control control) const;
    // The description's bounds of a numeric control; unbounded while no
    // description has been taken.
    component_description range(pid_control control) const;

    // The store's value of a control of one PID channel; an integer control
    // reads as its integer.
    double stored(pid_control control, int channel) const;
    void store(pid_control control, double value, int channel);
    double live_input(int channel) const;
    double live_output(int channel) const;

    // "*PID<channel + 1>,<k>,<value>", integers in decimal and reals with 15
    // significant digits; empty for a value that is not finite.
    static QString command(pid_control control, double value, int channel);
    // The thirteen settings besides the enable switch as the store holds
    // them, each command followed by ";": what enabling the loop sends first.
    QString parameter_commands(int channel) const;

    // How the live input of the source at an instrument index is shown.
    // A change of kind takes effect on the fourth evaluation in a row that
    // gives it, so a stray report of the input's source changes nothing.
    int input_display_kind(int source_index);
    static int output_display_kind(const QString &name);

    // Since the last rebuild, has the instrument reported its settings? The
    // store holds stale or initial values until it has.
    void note_rebuild();
    bool reported_since_rebuild() const;

private:
    int input_kind_of(const QString &name) const;

    instrument_description copy;
    option_index_map input_sources;
    option_index_map output_sources;
    option_index_map sample_intervals;
    device_state_store store_handle;
    int last_input_kind = voltage;
    int input_kind_changes = 0;
    rebuild_mark mark;
};
