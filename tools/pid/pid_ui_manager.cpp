/*
 * Answers the PID window's questions from a private copy of the instrument description and from
 * the parameter store, which is read anew on each call. take_description() replaces the copy and
 * the option maps together, so names and indexes agree. Reading, writing and command building look
 * a control up in the figures table, which gives its store code, its command number and whether it
 * is an integer. The kind of the live input is smoothed over successive calls, so asking for it
 * changes state, unlike the other queries.
 */
#include "tools/pid/pid_ui_manager.h"

#include "model/command_builders.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A change of the input's display kind is taken on this many evaluations in a row.
constexpr int input_kind_evaluations = 4;
// Sources of demodulators 5 and up are measured on the second signal input.
constexpr int last_source_of_first_input = 4;

// options() returns a reference, so controls without a list need an object that outlives the call.
const option_index_map no_options;

// The result points into the description passed in and is valid as long as that object is.
// Controls without a numeric range, such as the sources and the enable switch, give null.
const value_range *range_of(const pid_description &pid, pid_control control)
{
    switch (control) {
    case pid_control::p:
        return &pid.setting.p;
    case pid_control::i:
        return &pid.setting.i;
    case pid_control::d:
        return &pid.setting.d;
    case pid_control::filter_bw:
        return &pid.setting.filter_bw;
    case pid_control::set_point:
        return &pid.setting.set_point_value;
    case pid_control::integral_up_limit:
        return &pid.setting.integral_up_limit;
    case pid_control::integral_down_limit:
        return &pid.setting.integral_down_limit;
    case pid_control::up_limit:
        // The output's maximum and minimum are ranges themselves, so each limit has its own lower
        // and upper bound.
        return &pid.output.range_max;
    case pid_control::down_limit:
        return &pid.output.range_min;
    case pid_control::offset:
        return &pid.output.offset;
    default:
        return nullptr;
    }
}

} // namespace

bool pid_ui_manager::take_description()
{
    // The copy comes first because the three maps are built from it. It is replaced even when the
    // result is false, so the earlier description is gone by then.
    copy = instrument_description_copy(instrument_description_instance());
    input_sources = option_index_map(copy.pid.setting.input_source);
    output_sources = option_index_map(copy.pid.output.output_source);
    sample_intervals = option_index_map(copy.pid.setting.sample_interval);
    return copy.pid.channels != 0;
}

int pid_ui_manager::channel_count() const
{
    // The cap keeps loops over this count within the channels the store holds, whatever number the
    // description declares.
    return std::min<int>(copy.pid.channels, max_channels);
}

QStringList pid_ui_manager::option_names(pid_control control) const
{
    switch (control) {
    case pid_control::input_source:
        return copy.pid.setting.input_source;
    case pid_control::output_source:
        return copy.pid.output.output_source;
    case pid_control::sample_interval:
        return copy.pid.setting.sample_interval;
    default:
        return QStringList();
    }
}

const option_index_map &pid_ui_manager::options(pid_control control) const
{
    switch (control) {
    case pid_control::input_source:
        return input_sources;
    case pid_control::output_source:
        return output_sources;
    case pid_control::sample_interval:
        return sample_intervals;
    default:
        return no_options;
    }
}

component_description pid_ui_manager::range(pid_control control) const
{
    component_description range;
    range.min = -std::numeric_limits<double>::infinity();
    range.max = std::numeric_limits<double>::infinity();
    // A range the description leaves out reads as 0 to 0: it holds nothing
    // back, as on the AUX outputs.
    const value_range *bounds = copy.valid ? range_of(copy.pid, control) : nullptr;
    // The unit is taken even when the bounds turn out unusable below, so a control without limits
    // can still show it.
    if (bounds)
        range.unit = bounds->unit;
    // A reversed pair fails this test just as 0 to 0 does, and the infinities set above stay in
    // place.
    if (bounds && bounds->min < bounds->max) {
        range.min = bounds->min;
        range.max = bounds->max;
    }
    return range;
}

double pid_ui_manager::stored(pid_control control, int channel) const
{
    const pid_control_figures &figures = pid_control_figures_of(control);
    // The store is read through a typed pointer, so the integer flag must choose the same type
    // here as in store(). An int32_t fits a double exactly, so nothing is lost on return.
    if (figures.integer) {
        int32_t value = 0;
        store_handle.get_pid_parameter(&value, figures.store_code, channel);
        return value;
    }
    double value = 0;
    store_handle.get_pid_parameter(&value, figures.store_code, channel);
    return value;
}

void pid_ui_manager::store(pid_control control, double value, int channel)
{
    const pid_control_figures &figures = pid_control_figures_of(control);
    if (figures.integer) {
        // The cast drops the fraction, so 2.9 is stored as 2. The value must be finite and within
        // the int32_t range, since the conversion is undefined otherwise.
        const int32_t whole = int32_t(value);
        store_handle.set_pid_parameter(&whole, figures.store_code, channel);
    } else {
        store_handle.set_pid_parameter(&value, figures.store_code, channel);
    }
}

double pid_ui_manager::live_input(int channel) const
{
    double value = 0;
    store_handle.get_pid_parameter(&value, cfg_pid_input_value, channel);
    return value;
}

double pid_ui_manager::live_output(int channel) const
{
    double value = 0;
    store_handle.get_pid_parameter(&value, cfg_pid_output_value, channel);
    return value;
}

QString pid_ui_manager::command(pid_control control, double value, int channel)
{
    const pid_control_figures &figures = pid_control_figures_of(control);
    // A real that is not finite becomes empty text, which the check below turns into no command.
    // The integer branch has no such test, so its callers must pass a finite value.
    const QString text = figures.integer ? QString::number(qint64(value)) : command_real_text(value);
    if (text.isEmpty())
        return QString();
    return make_pid_command(figures.parameter - 1, text, quint16(channel));
}

QString pid_ui_manager::parameter_commands(int channel) const
{
    using c = pid_control;
    // Commands go out in this order: sources and sample interval first, then gains, filter, limits
    // and set point. The enable switch is not in the list, so this text does not switch the loop.
    static const pid_control order[] = {
        c::input_source, c::output_source, c::sample_interval, c::p, c::i, c::d, c::filter_bw,
        c::up_limit, c::down_limit, c::set_point, c::offset, c::integral_up_limit, c::integral_down_limit,
    };
    QString text;
    for (pid_control control : order) {
        const QString one = command(control, stored(control, channel), channel);
        // Skipping an empty command keeps a lone ";" out of the text when a stored real is not
        // finite.
        if (!one.isEmpty())
            text += one + QLatin1Char(';');
    }
    return text;
}

int pid_ui_manager::input_display_kind(int source_index)
{
    const QStringList names = copy.pid.setting.input_source;
    // A negative index, or one past the end of the list, gives an empty name, which is then judged
    // like a name without digits.
    const int kind = input_kind_of(source_index >= 0 ? names.value(source_index) : QString());
    // With voltage shown and the counter at 0, three evaluations that give current still return
    // voltage and leave the counter at 3; the fourth returns current and clears it. An evaluation
    // that gives the shown kind also clears it. The counter belongs to the object, not to a
    // channel or source, so calls for different sources count together.
    if (kind == last_input_kind || ++input_kind_changes >= input_kind_evaluations) {
        last_input_kind = kind;
        input_kind_changes = 0;
    }
    return last_input_kind;
}

int pid_ui_manager::input_kind_of(const QString &name) const
{
    // The name tests come before the digits are looked at, so a phase or frequency source keeps
    // its kind whatever its number and whatever the inputs measure.
    if (name.contains(QLatin1String("Theta")))
        return phase;
    if (name.contains(QLatin1String("Osc")))
        return frequency;
    if (name.contains(QLatin1String("AUX")))
        return voltage;
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    // The first run of digits in the name decides: 4 selects the first input and 5 the second. A
    // name without digits, or an instrument with one channel, falls to the first input.
    const QRegularExpressionMatch match = digits.match(name);
    const bool first_input = copy.instrument_channels == 1 || !match.hasMatch()
                             || match.captured(1).toInt() <= last_source_of_first_input;
    int32_t source = 0;
    store_handle.get_lock_in_parameter(&source, cfg_lock_in_input_source, 0, first_input ? 0 : 1);
    // Sources 0 and 1 measure a voltage, 2 the current input.
    return source > 1 ? current : voltage;
}

int pid_ui_manager::output_display_kind(const QString &name)
{
    // Works from the name alone, without the store or the smoothing used for inputs; a name that
    // matches nothing counts as a voltage.
    if (name.contains(QLatin1String("Theta")) || name.contains(QLatin1String("Phase")))
        return phase;
    if (name.contains(QLatin1String("Osc")))
        return frequency;
    return voltage;
}

void pid_ui_manager::note_rebuild()
{
    // The mark is set against the same store that reported_since_rebuild() asks about later, so
    // this call belongs to each rebuild, before that question.
    mark.note_rebuild(store_handle);
}

bool pid_ui_manager::reported_since_rebuild() const
{
    return mark.reported_since(store_handle);
}
