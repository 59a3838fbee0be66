/*
 * Holds the process-wide instrument record with its mutex, both built on first use, and makes the
 * copies that holders keep.
 */
#include "model/instrument_description.h"

#include <QMutexLocker>

QString instrument_channel_key(int index)
{
    return QStringLiteral("Channel") + QString::number(index);
}

instrument_description &instrument_description_instance()
{
    static instrument_description record;
    return record;
}

QMutex &instrument_description_mutex()
{
    static QMutex mutex;
    return mutex;
}

instrument_description instrument_description_copy(const instrument_description &record)
{
    instrument_description copy;
    // The address alone decides whether to lock; a holder's own record is copied without the
    // mutex.
    if (&record == &instrument_description_instance()) {
        QMutexLocker lock(&instrument_description_mutex());
        copy = record;
    } else {
        copy = record;
    }
    // Set on the copy only, so the source keeps its flag.
    copy.valid = true;
    return copy;
}
