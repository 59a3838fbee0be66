#include "tools/analyser/raw_sample_capture.h"

#include <QLabel>

#include <algorithm>

bool raw_sample_capture::setting::operator==(const setting &other) const
{
    return rate_divider == other.rate_divider && length == other.length && source == other.source;
}

raw_sample_capture::tick_result raw_sample_capture::tick(const setting &now,
                                                         const QVector<scope_measure_info_t> &received)
{
    tick_result result;
    if (!chosen || now != gathered_for) {
        result.restarted = chosen;
        chosen = true;
        gathered_for = now;
        samples.clear();
        taken = false;
    }
    const int length = gathered_for.length;
    if (length < 1)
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

void raw_sample_capture::interrupt()
{
    samples.clear();
}

void raw_sample_capture::show_progress(QLabel *label, bool running) const
{
    const int needed = gathered_for.length;
    const bool gathering = running && needed > 0 && !taken;
    if (gathering)
        label->setText(progress_text(samples.size(), needed));
    label->setVisible(gathering);
}

QString raw_sample_capture::progress_text(int gathered, int needed)
{
    return QStringLiteral("Gathering samples: %1 of %2").arg(gathered).arg(needed);
}
