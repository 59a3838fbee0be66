/*
 * Collects consecutive samples over several ticks until the length shown is reached, and words the
 * caption that tells how far it got. A running tick calls follow before gather, since gather reads
 * the length and both settings that follow stored; a stopped tick calls hold instead. The caller
 * then tells through drawn or dropped what became of a whole capture, and show_progress builds its
 * text from the state these calls leave.
 */
#include "tools/analyser/raw_sample_capture.h"

#include "tools/analyser/report_lateness.h"

#include <QLabel>
#include <QStringList>

#include <algorithm>

bool raw_sample_capture::setting::operator==(const setting &other) const
{
    return rate_divider == other.rate_divider && length == other.length && source == other.source &&
           input_kind == other.input_kind;
}

bool raw_sample_capture::follow(const setting &reported, const setting &shown)
{
    // Cleared before the early return, so the stopped chart's message goes on the first running
    // tick even when no setting is new.
    cleared_because.clear();
    if (chosen && shown == shown_setting && reported == reported_setting)
        return false;
    // A change of the reported setting alone keeps the reason, which still belongs to the setting
    // shown.
    if (!chosen || shown != shown_setting)
        dropped_because.clear();
    chosen = true;
    shown_setting = shown;
    reported_setting = reported;
    samples.clear();
    taken = false;
    return true;
}

QVector<double> raw_sample_capture::gather(const QVector<scope_measure_info_t> &received, int first, int end,
                                           int &taken_end)
{
    QVector<double> capture;
    taken_end = first;
    const int length = shown_setting.length;
    // While the two settings differ no sample is taken, and taken_end stays at first.
    if (length < 1 || reported_setting != shown_setting)
        return capture;
    // With length 1000, 900 samples held and 300 received, wanted is min(300, 100) = 100: the
    // capture is whole and taken_end is first + 100. The other 200 are left to the caller.
    const int wanted = std::min(end - first, length - samples.size());
    samples.reserve(length);
    for (int i = first; i < first + wanted; ++i)
        samples.append(received.at(i).first);
    taken_end = first + std::max(wanted, 0);
    if (samples.size() == length)
        capture.swap(samples);
    return capture;
}

void raw_sample_capture::drawn()
{
    taken = true;
    dropped_because.clear();
}

void raw_sample_capture::dropped(const setting &at, const setting &reported, bool kind_by_console)
{
    samples.clear();
    dropped_because = dropped_text(at, reported, kind_by_console);
}

bool raw_sample_capture::hold(const setting &shown)
{
    samples.clear();
    if (chosen && shown == shown_setting)
        return false;
    // Only a capture that was drawn can be cleared. A second change while stopped finds taken
    // false, so the caption goes on naming the first change.
    if (chosen && taken)
        cleared_because = cleared_text(shown_setting, shown);
    chosen = true;
    shown_setting = shown;
    taken = false;
    return true;
}

void raw_sample_capture::forget()
{
    // The stored settings keep their values; with chosen false, both follow and hold take the next
    // one as new.
    chosen = false;
    samples.clear();
    taken = false;
    cleared_because.clear();
    dropped_because.clear();
    waiting_for = report_wait::none;
}

void raw_sample_capture::show_progress(QLabel *label, bool running) const
{
    const int needed = shown_setting.length;
    const bool gathering = running && needed > 0 && !taken;
    const bool late = running && waiting_for == report_wait::late_report;
    const bool told_cleared = !running && !cleared_because.isEmpty();
    const bool shown = gathering || late || told_cleared;
    if (shown) {
        QString text = cleared_because;
        // Wide enough for the capture's last count before the text grows a
        // digit: the label never waits for its layout to show a count whole.
        QString widest = text;
        // The count is the last choice, for a gathering that waits for no report. On a stopped
        // chart no branch applies, as gathering and late both need running, and the text stays
        // cleared_because.
        if (gathering && waiting_for == report_wait::kind_report) {
            text = widest = kind_report_text();
        } else if (late) {
            text = widest = report_lateness::late_text();
        } else if (gathering && waiting_for == report_wait::capture_report) {
            text = widest = capture_report_text();
        } else if (gathering) {
            const QString why = dropped_because.isEmpty() ? QString() : QStringLiteral(" ") + dropped_because;
            text = progress_text(samples.size(), needed) + why;
            widest = progress_text(needed, needed) + why;
        }
        // Applies the label's style first, so that the width below is measured in the font the
        // text is drawn with.
        label->ensurePolished();
        const QMargins margins = label->contentsMargins();
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + margins.left() + margins.right() +
                               2 * label->margin());
        label->setText(text);
    }
    label->setVisible(shown);
}

namespace {

// "rate", "rate and length", ...: what differs between two settings.
QString changed_names(const raw_sample_capture::setting &before, const raw_sample_capture::setting &now)
{
    QStringList changed;
    if (now.rate_divider != before.rate_divider)
        changed << QStringLiteral("rate");
    if (now.length != before.length)
        changed << QStringLiteral("length");
    // The kind is named only where the source stayed, as another source comes with its own input.
    if (now.source != before.source)
        changed << QStringLiteral("source");
    else if (now.input_kind != before.input_kind)
        changed << QStringLiteral("input's kind (voltage or current)");
    // Three changes join to "rate, length, source", and replacing the last comma gives "rate,
    // length and source".
    QString what = changed.join(QStringLiteral(", "));
    const int last_comma = what.lastIndexOf(QStringLiteral(", "));
    if (last_comma >= 0)
        what.replace(last_comma, 2, QStringLiteral(" and "));
    return what;
}

} // namespace

QString raw_sample_capture::cleared_text(const setting &before, const setting &now)
{
    return QStringLiteral("Stopped: the %1 changed, so the capture shown was cleared. Run to capture again.")
        .arg(changed_names(before, now));
}

QString raw_sample_capture::capture_report_text()
{
    return QStringLiteral("Captured: waiting for the instrument's report of its settings.");
}

QString raw_sample_capture::kind_report_text()
{
    return QStringLiteral("Waiting for the instrument's report of the input's new kind (voltage or current).");
}

QString raw_sample_capture::dropped_text(const setting &before, const setting &now, bool kind_by_console)
{
    // A copy of the old setting with only the kind replaced: if it equals the new one, nothing but
    // the kind changed. Where the rate changed as well, the general text below names both.
    setting other_kind = before;
    other_kind.input_kind = now.input_kind;
    if (kind_by_console && now != before && now == other_kind)
        return QStringLiteral("(the last capture was dropped: the console wrote another input's kind (voltage or "
                              "current))");
    const QString what = changed_names(before, now);
    return QStringLiteral("(the last capture was dropped: the instrument reported another %1)")
        .arg(what.isEmpty() ? QStringLiteral("setting") : what);
}

// The counts are points of the Length box, which shows half the samples
// that the instrument counts and a capture holds.
QString raw_sample_capture::progress_text(int gathered, int needed)
{
    return QStringLiteral("Gathering: %1 of %2 points").arg(gathered / 2).arg(needed / 2);
}
