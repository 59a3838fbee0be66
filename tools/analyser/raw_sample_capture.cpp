#include "tools/analyser/raw_sample_capture.h"

#include <QLabel>
#include <QStringList>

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
    cleared_because.clear();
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
    if (chosen && taken)
        cleared_because = cleared_text(shown_setting, shown);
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
    cleared_because.clear();
}

void raw_sample_capture::show_progress(QLabel *label, bool running) const
{
    const int needed = shown_setting.length;
    const bool gathering = running && needed > 0 && !taken;
    const bool told_cleared = !running && !cleared_because.isEmpty();
    if (gathering || told_cleared) {
        // Wide enough for the capture's last count before the text grows a
        // digit: the label never waits for its layout to show a count whole.
        const QString widest = gathering ? progress_text(needed, needed) : cleared_because;
        label->ensurePolished();
        const QMargins margins = label->contentsMargins();
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + margins.left() + margins.right() +
                               2 * label->margin());
        label->setText(gathering ? progress_text(samples.size(), needed) : cleared_because);
    }
    label->setVisible(gathering || told_cleared);
}

QString raw_sample_capture::cleared_text(const setting &before, const setting &now)
{
    QStringList changed;
    if (now.rate_divider != before.rate_divider)
        changed << QStringLiteral("rate");
    if (now.length != before.length)
        changed << QStringLiteral("length");
    if (now.source != before.source)
        changed << QStringLiteral("source");
    else if (now.input_kind != before.input_kind)
        changed << QStringLiteral("input's kind (voltage or current)");
    QString what = changed.join(QStringLiteral(", "));
    const int last_comma = what.lastIndexOf(QStringLiteral(", "));
    if (last_comma >= 0)
        what.replace(last_comma, 2, QStringLiteral(" and "));
    return QStringLiteral("Stopped: the %1 changed, so the capture shown was cleared. Run to capture again.")
        .arg(what);
}

// The counts are points of the Length box, which shows half the samples
// that the instrument counts and a capture holds.
QString raw_sample_capture::progress_text(int gathered, int needed)
{
    return QStringLiteral("Gathering: %1 of %2 points").arg(gathered / 2).arg(needed / 2);
}
