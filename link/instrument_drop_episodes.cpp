#include "link/instrument_drop_episodes.h"

#include "model/app_log.h"

namespace {

QString clock_text(const QDateTime &time)
{
    return time.toString(QStringLiteral("hh:mm:ss"));
}

QString records_text(qint64 count)
{
    return count == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(count);
}

} // namespace

instrument_drop_episodes::~instrument_drop_episodes()
{
    end();
}

bool instrument_drop_episodes::note_pass(qint64 dropped, bool at_least)
{
    if (dropped > 0) {
        const QDateTime now = QDateTime::currentDateTime();
        if (episode.note_drop(dropped)) {
            total = 0;
            total_at_least = false;
            first_drop = now;
            log_warn(QStringLiteral("the instrument began dropping records for want of room on the link at %1: "
                                    "%2%3 in the first gaps")
                         .arg(clock_text(now), at_least ? QStringLiteral("at least ") : QString())
                         .arg(dropped));
        }
        total += dropped;
        total_at_least = total_at_least || at_least;
        last_drop = now;
    }
    if (!episode.note_read())
        return dropped > 0;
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
                 .arg(total_text(), clock_text(first_drop), clock_text(last_drop)));
}

QString instrument_drop_episodes::total_text() const
{
    return total_at_least ? QStringLiteral("at least ") + records_text(total) : records_text(total);
}

QString instrument_drop_episodes::summary() const
{
    if (total == 0)
        return QString();
    if (episode.active())
        return QStringLiteral("The instrument is dropping records for want of room on the link: %1%2 since %3.")
            .arg(total_at_least ? QStringLiteral("at least ") : QString())
            .arg(total)
            .arg(clock_text(first_drop));
    return QStringLiteral("The instrument dropped %1 for want of room on the link from %2 to %3.")
        .arg(total_text(), clock_text(first_drop), clock_text(last_drop));
}
