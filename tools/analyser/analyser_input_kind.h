#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class device_state_store;
struct instrument_description;

// Whether a raw-sample source is a current input, as the oscilloscope and
// FFT decide it: the signal input's source setting (lock-in code 5 of its
// channel record) above 1 is a current input. Only inputs that the
// instrument has and the store keeps count; any other source is a voltage.
class analyser_input_kind
{
public:
    // The store keeps the source settings of signal inputs 1 and 2.
    static constexpr int stored_inputs = 2;

    // From the source's option text: the n of the first "Sigin<n>" names input n.
    static bool source_is_current_input(const QString &source_text, int input_count, const device_state_store &store);
    // The source setting of the input a source's option text names; -1 for
    // a source that names no input the store keeps.
    static int source_input_setting(const QString &source_text, int input_count, const device_state_store &store);
    static bool is_current_setting(int setting) { return setting > current_above; }
    // From the store's source index: sources 0 and 1 are signal inputs 1 and
    // 2 (only source 0 with at most one input).
    static bool index_is_current_input(int source_index, int input_count, const device_state_store &store);
    // The source setting of the signal input at a source index whose option
    // names a "Sigin", as the panels' read-back offers it; nothing for any
    // other source, an index outside the list or an input beyond the inputs.
    static std::optional<int> input_source_setting(const QStringList &sources, int source_index, int input_count,
                                                   const device_state_store &store);

    // What the oscilloscope and FFT take as the kind of a raw-sample source:
    // the source setting of the signal input that the source's option text
    // names, or that the source at an index of the description's list is;
    // -1 for a source that is no signal input.
    static int raw_source_setting(const instrument_description &description, const QString &source_text,
                                  const device_state_store &store);
    static int raw_source_setting(const instrument_description &description, int source_index,
                                  const device_state_store &store);

    // The signal input (0 for input 1) that the source at an index of the
    // description's raw-sample list is, as raw_source_setting() takes it;
    // -1 for a source that is none.
    static int raw_source_input(const instrument_description &description, int source_index);

private:
    static constexpr int current_above = 1;

    static std::optional<int> stored_source_setting(int channel, int input_count, const device_state_store &store);
};
