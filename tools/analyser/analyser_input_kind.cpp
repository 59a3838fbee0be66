/*
 * Finds the stored source setting of a signal input, reached either by the number in an option's
 * text or by its place in a list. Both ways end in stored_source_setting(), which checks the range
 * and reads the store. A missing setting leaves as -1 or as an empty optional; -1 is not above the
 * current threshold, so such a source counts as a voltage.
 */
#include "tools/analyser/analyser_input_kind.h"

#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/sys_config_types.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString signal_input = QStringLiteral("Sigin");

} // namespace

bool analyser_input_kind::source_is_current_input(const QString &source_text, int input_count,
                                                  const device_state_store &store)
{
    return is_current_setting(source_input_setting(source_text, input_count, store));
}

// The text counts from 1 and the store from 0: "Sigin2" reads channel 1. "Sigin" without digits
// gives -1, and so does "Sigin0", whose channel would be -1.
int analyser_input_kind::source_input_setting(const QString &source_text, int input_count,
                                              const device_state_store &store)
{
    if (!source_text.contains(signal_input))
        return -1;
    static const QRegularExpression numbered(QStringLiteral("Sigin(\\d+)"));
    const QRegularExpressionMatch match = numbered.match(source_text);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    // The digits may form a number too large for an int; the conversion then fails and the source
    // counts as none.
    if (!ok)
        return -1;
    return stored_source_setting(number - 1, input_count, store).value_or(-1);
}

bool analyser_input_kind::index_is_current_input(int source_index, int input_count, const device_state_store &store)
{
    // At least one input is assumed, so index 0 is still looked up with a count of 0, whereas the
    // lookup by text finds nothing then.
    const std::optional<int> setting = stored_source_setting(source_index, std::max(input_count, 1), store);
    return setting && is_current_setting(*setting);
}

std::optional<int> analyser_input_kind::input_source_setting(const QStringList &sources, int source_index,
                                                              int input_count, const device_state_store &store)
{
    // The option only has to contain the name. The channel is the list index and not the number in
    // the text, so the signal inputs must stand first in the list, in order.
    if (source_index < 0 || source_index >= sources.size() || !sources.at(source_index).contains(signal_input))
        return std::nullopt;
    return stored_source_setting(source_index, input_count, store);
}

int analyser_input_kind::raw_source_setting(const instrument_description &description, const QString &source_text,
                                            const device_state_store &store)
{
    return source_input_setting(source_text, description.instrument_channels, store);
}

int analyser_input_kind::raw_source_setting(const instrument_description &description, int source_index,
                                            const device_state_store &store)
{
    return input_source_setting(description.scope.trigger_source, source_index, description.instrument_channels, store)
        .value_or(-1);
}

// Answers from the description alone, without reading the store or applying its limit of two
// inputs: with four channels and a "Sigin" option at index 3 it returns 3.
int analyser_input_kind::raw_source_input(const instrument_description &description, int source_index)
{
    const QStringList &sources = description.scope.trigger_source;
    if (source_index < 0 || source_index >= sources.size() || !sources.at(source_index).contains(signal_input) ||
        source_index >= std::max<int>(description.instrument_channels, 1))
        return -1;
    return source_index;
}

std::optional<int> analyser_input_kind::stored_source_setting(int channel, int input_count,
                                                              const device_state_store &store)
{
    // The smaller of the two counts is the limit: an instrument with 4 inputs still has only
    // channels 0 and 1 here, one with a single input only channel 0.
    if (channel < 0 || channel >= std::min(input_count, stored_inputs))
        return std::nullopt;
    int32_t setting = 0;
    // A failed read gives no setting, so the initial 0 is never taken for a stored value.
    if (!store.get_lock_in_parameter(&setting, cfg_lock_in_input_source, 0, channel))
        return std::nullopt;
    return int(setting);
}
