#include "tools/analyser/raw_sample_capture.h"

#include <QLabel>

#include <algorithm>

bool raw_sample_capture::setting::operator==(const setting &other) const
{
    return rate_divider == other.rate_divider && length == other.length && source == other.source &&
           input_kind == other.input_kind;
}

raw_sample_capture::tick_result raw_sample_capture::tick(const setting &reported, const setting &shown,
                                                         const QVector<scope_measure_info_t> &received)
{
    tick_result result;
    if (!chosen || shown != shown_setting || reported != reported_setting) {
        result.new_setting = true;
        chosen = true;
        shown_setting = shown;
        reported_setting = reported;
        samples.clear();
        taken = false;
    }
    const int length = shown_setting.length;
    if (length < 1 || reported_setting != shown_setting)
        return result;
    const int wanted = std::min(received.size(), length - samples.size());
    samples.reserve(length);
    for (int i = 0; i < wanted; ++i)
        samples.append(received.at(i).first);
    if (samples.size() == length) {
        result.capture.swap(samples);
        taken = true;
    }
    return result;
}

bool raw_sample_capture::hold(const setting &shown)
{
    samples.clear();
    if (chosen && shown == shown_setting)
        return false;
    chosen = true;
    shown_setting = shown;
    taken = false;
    return true;
}

void raw_sample_capture::forget()
{
    chosen = false;
    samples.clear();
    taken = false;
}

void raw_sample_capture::show_progress(QLabel *label, bool running) const
{
    const int needed = shown_setting.length;
    const bool gathering = running && needed > 0 && !taken;
    if (gathering) {
        // Wide enough for the capture's last count before the text grows a
        // digit: the label never waits for its layout to show a count whole.
        label->ensurePolished();
        const QMargins margins = label->contentsMargins();
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(progress_text(needed, needed)) +
                               margins.left() + margins.right() + 2 * label->margin());
        label->setText(progress_text(samples.size(), needed));
    }
    label->setVisible(gathering);
}

// The counts are points of the Length box, which shows half the samples
// that the instrument counts and a capture holds.
QString raw_sample_capture::progress_text(int gathered, int needed)
{
    return QStringLiteral("Gathering: %1 of %2 points").arg(gathered / 2).arg(needed / 2);
}
