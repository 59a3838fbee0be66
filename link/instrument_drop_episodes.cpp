/*
 * Adds up the lower and upper bounds of dropped records over an episode and words them for the log
 * and for summary(). note_pass() feeds the loss_episode, whose answers decide when an episode
 * starts and ends. The totals and times are reset at a start, not at an end, so the last episode
 * stays readable until the next begins.
 */
#include "link/instrument_drop_episodes.h"

#include "model/app_log.h"

#include <algorithm>

namespace {

QString clock_text(const QDateTime &time)
{
    return time.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

instrument_drop_episodes::~instrument_drop_episodes()
{
    end();
}

bool instrument_drop_episodes::note_pass(qint64 fewest, qint64 most)
{
    // An upper bound below the lower one is raised to it, so testing most alone catches every
    // drop.
    most = std::max(most, fewest);
    if (most > 0) {
        const QDateTime now = QDateTime::currentDateTime();
        if (episode.note_drop(most)) {
            total_fewest = 0;
            total_most = 0;
            first_drop = now;
            log_warn(QStringLiteral("the instrument began dropping records for want of room on the link at %1: "
                                    "%2 in the first gaps")
                         .arg(clock_text(now), count_text(fewest, most, false)));
        }
        // Added after the reset, so the first pass counts in its own episode: passes of 0 to 3 and
        // 2 to 2 total 2 to 5.
        total_fewest += fewest;
        total_most += most;
        last_drop = now;
    }
    if (!episode.note_read())
        return most > 0;
    log_end();
    return true;
}

bool instrument_drop_episodes::end()
{
    if (!episode.end_now())
        return false;
    log_end();
    return true;
}

bool instrument_drop_episodes::end_while_nothing_comes(bool stream_switched_off)
{
    if (!(stream_switched_off ? episode.end_now() : episode.end_when_quiet()))
        return false;
    log_end();
    return true;
}

void instrument_drop_episodes::log_end()
{
    log_warn(QStringLiteral("the instrument dropped %1 for want of room on the link from %2 to %3")
                 .arg(count_text(total_fewest, total_most, true), clock_text(first_drop), clock_text(last_drop)));
}

QString instrument_drop_episodes::count_text(qint64 fewest, qint64 most, bool records_word)
{
    const QString count = fewest == most
        ? QString::number(most)
        : QStringLiteral("at least %1 and up to %2").arg(fewest).arg(most);
    if (!records_word)
        return count;
    // Singular only for exactly 1; a range of 0 to 1 takes the plural.
    return count + (fewest == most && most == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
}

QString instrument_drop_episodes::summary() const
{
    // Tests the upper total, since an episode of 0 to 98 has a lower total of zero.
    if (total_most == 0)
        return QString();
    if (episode.active())
        return QStringLiteral("The instrument is dropping records for want of room on the link: %1 since %2.")
            .arg(count_text(total_fewest, total_most, false), clock_text(first_drop));
    return QStringLiteral("The instrument dropped %1 for want of room on the link from %2 to %3.")
        .arg(count_text(total_fewest, total_most, true), clock_text(first_drop), clock_text(last_drop));
}
