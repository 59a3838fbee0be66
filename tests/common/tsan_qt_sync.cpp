// Linked into every test program of the ThreadSanitizer build only.
//
// Qt's libraries are not built with ThreadSanitizer, so the ordering that
// their locks give is invisible to it: a QMutex is a futex that QtCore takes
// and lets go in its own code, and every queued call passes from one thread
// to another through a posted-event list guarded by such a mutex. Each of
// those hand-overs would show as a race in our code. This file tells the
// sanitizer about them, edge by edge:
//
// - The program's own calls to QMutex, QWaitCondition::wait and
//   QThread::wait are bound to the definitions below, which call QtCore's and
//   annotate the lock, unlock or join. (QtCore calls its own copies
//   directly, so Qt's internal locking is unchanged.)
// - A queued call is ordered after what its sender's thread did before the
//   emission: every emission releases the edge of its sender, and the
//   delivery of a call from that sender acquires it. A call without a sender
//   (QMetaObject::invokeMethod, deleteLater) uses the edge of its receiver.
// - Qt copies each argument of a queued call after the emission has begun;
//   the copies of our own types are made by constructors we registered, so
//   those are wrapped to release the edge again once the copy is made.
// - A thread's end: the end of its finished() emission, whose direct slots
//   run in the ending thread, releases its edge, which a successful
//   QThread::wait acquires. (QtCore's wait for a thread that has already
//   ended returns at once, with nothing the sanitizer sees.)
//
// Edges are the objects' slots in a table, not the objects themselves, so an
// edge outlives its object: a sender may be gone before its calls arrive.
// Two objects that share a slot only add ordering, never a report.
//
// Qt's own loads and stores, and the copies and allocations it makes through
// the C library, stay out of the check through ignore_noninstrumented_modules
// (set in the test entry point). Nothing here hides an access of ours: a race
// that no such edge orders is still reported.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMetaType>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <QtCore/private/qobject_p.h>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

// QtCore's definition of `symbol`, the one a definition below stands in for.
template <typename Function>
Function qt_function(const char *symbol)
{
    void *address = dlsym(RTLD_NEXT, symbol);
    if (address == nullptr) {
        std::fprintf(stderr, "tsan_qt_sync: QtCore has no %s\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Function>(address);
}

// The edge of an object is its slot here.
std::array<char, 4096> edges;

void *edge(const void *object)
{
    const auto key = reinterpret_cast<std::uintptr_t>(object) >> 4;
    return &edges[(key * 0x9E3779B97F4A7C15u >> 40) % edges.size()];
}

// The edges of the emissions and invocations this thread is inside, so that
// an argument copy Qt makes for one releases that one's edge.
struct hand_over_stack {
    std::array<void *, 32> keys{};
    std::size_t depth = 0;

    void push(const void *object)
    {
        if (depth < keys.size())
            keys[depth] = edge(object);
        ++depth;
    }
    void pop()
    {
        if (depth > 0)
            --depth;
    }
    void release_innermost() const
    {
        if (depth > 0 && depth <= keys.size())
            __tsan_release(keys[depth - 1]);
    }
};

thread_local hand_over_stack hand_overs;

// Pushes the edge of `object` for the life of the scope.
class hand_over_scope {
public:
    explicit hand_over_scope(const void *object) { hand_overs.push(object); }
    ~hand_over_scope() { hand_overs.pop(); }
    hand_over_scope(const hand_over_scope &) = delete;
    hand_over_scope &operator=(const hand_over_scope &) = delete;
};

void on_emission_begin(QObject *sender, int, void **)
{
    __tsan_release(edge(sender));
    hand_overs.push(sender);
}

// The sender may have been deleted by a slot: only its address is used.
void on_emission_end(QObject *sender, int)
{
    hand_overs.pop();
    __tsan_release(edge(sender));
}

bool on_event(void **data)
{
    const auto *receiver = static_cast<const QObject *>(data[0]);
    const auto *event = static_cast<const QEvent *>(data[1]);
    __tsan_acquire(edge(receiver));
    if (event->type() == QEvent::MetaCall) {
        if (const QObject *sender = static_cast<const QAbstractMetaCallEvent *>(event)->sender())
            __tsan_acquire(edge(sender));
    }
    return false; // the event is delivered as usual
}

QSignalSpyCallbackSet emission_callbacks{on_emission_begin, nullptr, on_emission_end, nullptr};

// Registered before main(), so that the first queued call is covered.
const bool registered = [] {
    qt_register_signal_spy_callbacks(&emission_callbacks);
    return QInternal::registerCallback(QInternal::EventNotifyCallback, on_event);
}();

// Constructors of registered types, each behind a wrapper of its own that
// releases the current hand-over once the copy is made. A constructor is a
// bare function, so each wrapper finds its original by its slot.
constexpr std::size_t wrapped_capacity = 256;
std::array<std::atomic<QMetaType::Constructor>, wrapped_capacity> wrapped_constructors;
std::size_t wrapped_count = 0;
std::mutex wrapping_lock;

template <std::size_t slot>
void *construct_and_release(void *where, const void *copy)
{
    void *made = wrapped_constructors[slot].load(std::memory_order_acquire)(where, copy);
    hand_overs.release_innermost();
    return made;
}

template <std::size_t... slot>
constexpr std::array<QMetaType::Constructor, sizeof...(slot)> make_wrappers(std::index_sequence<slot...>)
{
    return {{&construct_and_release<slot>...}};
}

constexpr auto constructor_wrappers = make_wrappers(std::make_index_sequence<wrapped_capacity>{});

QMetaType::Constructor releasing_constructor(QMetaType::Constructor constructor)
{
    if (constructor == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(wrapping_lock);
    for (std::size_t slot = 0; slot < wrapped_count; ++slot) {
        if (wrapped_constructors[slot].load(std::memory_order_relaxed) == constructor)
            return constructor_wrappers[slot];
    }
    if (wrapped_count == wrapped_capacity) {
        std::fprintf(stderr, "tsan_qt_sync: more than %zu registered types\n", wrapped_capacity);
        std::abort();
    }
    wrapped_constructors[wrapped_count].store(constructor, std::memory_order_release);
    return constructor_wrappers[wrapped_count++];
}

// The functor of a blocking queued call: its caller resumes once it has run,
// which QtCore tells it through a semaphore of its own. Running it releases
// an edge of its own that the caller acquires.
class blocking_call_slot : public QtPrivate::QSlotObjectBase {
public:
    explicit blocking_call_slot(QtPrivate::QSlotObjectBase *functor)
        : QSlotObjectBase(&impl)
        , functor(functor)
    {
    }

private:
    static void impl(int which, QSlotObjectBase *base, QObject *receiver, void **args, bool *)
    {
        auto *self = static_cast<blocking_call_slot *>(base);
        if (which == Call) {
            self->functor->call(receiver, args);
            __tsan_release(self);
        } else if (which == Destroy) {
            self->functor->destroyIfLastRef();
            delete self;
        }
    }

    QtPrivate::QSlotObjectBase *functor;
};

} // namespace

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qt_lock = qt_function<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    __tsan_mutex_pre_lock(this, 0);
    qt_lock(this);
    __tsan_mutex_post_lock(this, 0, 0);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qt_try_lock = qt_function<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    __tsan_mutex_pre_lock(this, __tsan_mutex_try_lock);
    const bool locked = qt_try_lock(this, timeout);
    __tsan_mutex_post_lock(this, __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed), 0);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto qt_unlock = qt_function<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    __tsan_mutex_pre_unlock(this, 0);
    qt_unlock(this);
    __tsan_mutex_post_unlock(this, 0);
}

namespace {

// The wait lets the mutex go and takes it back inside QtCore.
template <typename Wait>
bool wait_unlocked(QMutex *mutex, Wait wait)
{
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
    const bool woken = wait();
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
    return woken;
}

} // namespace

bool QWaitCondition::wait(QMutex *lockedMutex, QDeadlineTimer deadline)
{
    static const auto qt_wait = qt_function<bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    return wait_unlocked(lockedMutex, [&] { return qt_wait(this, lockedMutex, deadline); });
}

bool QWaitCondition::wait(QMutex *lockedMutex, unsigned long time)
{
    static const auto qt_wait =
        qt_function<bool (*)(QWaitCondition *, QMutex *, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    return wait_unlocked(lockedMutex, [&] { return qt_wait(this, lockedMutex, time); });
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto qt_wait =
        qt_function<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = qt_wait(this, deadline);
    if (ended)
        __tsan_acquire(edge(this));
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto qt_wait = qt_function<bool (*)(QThread *, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = qt_wait(this, time);
    if (ended)
        __tsan_acquire(edge(this));
    return ended;
}

int QMetaType::registerNormalizedType(const ::QByteArray &normalizedTypeName, Destructor destructor,
                                      Constructor constructor, int size, TypeFlags flags,
                                      const QMetaObject *metaObject)
{
    static const auto qt_register =
        qt_function<int (*)(const ::QByteArray &, Destructor, Constructor, int, TypeFlags, const QMetaObject *)>(
            "_ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6QFlagsINS_8TypeFlagEEPK11QMetaObject");
    return qt_register(normalizedTypeName, destructor, releasing_constructor(constructor), size, flags, metaObject);
}

bool QMetaObject::invokeMethodImpl(QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type,
                                   void *ret)
{
    static const auto qt_invoke =
        qt_function<bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *)>(
            "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    if (type != Qt::BlockingQueuedConnection) {
        __tsan_release(edge(object));
        return qt_invoke(object, slot, type, ret);
    }
    auto *blocking = new blocking_call_slot(slot);
    blocking->ref(); // alive until its edge is acquired
    __tsan_release(edge(object));
    const bool invoked = qt_invoke(object, blocking, type, ret);
    __tsan_acquire(blocking);
    blocking->destroyIfLastRef();
    return invoked;
}

bool QMetaObject::invokeMethod(QObject *obj, const char *member, Qt::ConnectionType type, QGenericReturnArgument ret,
                               QGenericArgument val0, QGenericArgument val1, QGenericArgument val2,
                               QGenericArgument val3, QGenericArgument val4, QGenericArgument val5,
                               QGenericArgument val6, QGenericArgument val7, QGenericArgument val8,
                               QGenericArgument val9)
{
    using argument = QGenericArgument;
    static const auto qt_invoke = qt_function<bool (*)(QObject *, const char *, Qt::ConnectionType,
                                                       QGenericReturnArgument, argument, argument, argument, argument,
                                                       argument, argument, argument, argument, argument, argument)>(
        "_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument"
        "16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
    __tsan_release(edge(obj));
    hand_over_scope arguments(obj);
    return qt_invoke(obj, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
}

void QObject::deleteLater()
{
    static const auto qt_delete_later = qt_function<void (*)(QObject *)>("_ZN7QObject11deleteLaterEv");
    __tsan_release(edge(this));
    qt_delete_later(this);
}
