// Linked into every test program of the ThreadSanitizer build only.
//
// Qt's libraries are not built with ThreadSanitizer, so the ordering that
// their locks give is invisible to it: a QMutex is a futex that QtCore takes
// and lets go in its own code, and every posted event, queued calls among
// them, passes from one thread to another through a posted-event list guarded
// by such a mutex. Each of those hand-overs would show as a race in our code.
// This file tells the sanitizer about them, and about nothing else:
//
// - The program's own calls to QMutex, QWaitCondition::wait and
//   QThread::wait are bound to the definitions below, which call QtCore's and
//   annotate the lock, unlock or join. (QtCore calls its own copies
//   directly, so Qt's internal locking is unchanged.)
// - A posted event orders its delivery after what the posting thread did
//   before the post: the event itself is the edge, released when it is posted
//   and acquired when it is delivered. QtCore makes the event of a queued call
//   (a queued signal, QMetaObject::invokeMethod, a zero single shot) in its
//   own code and posts it at once, so every new block of that event's size is
//   released as it is made; only a delivered event acquires, so a block of
//   that size that is no event orders nothing, and the sanitizer forgets an
//   edge once its block is freed. Events the program posts itself, and
//   deleteLater's, are released by the definitions below.
// - Qt copies each argument of a queued call after the event is made; the
//   copies of our own types are made by constructors we registered, so those
//   are wrapped to release the copy, which the call's delivery acquires.
// - An emission orders nothing by itself: a direct slot runs in the emitting
//   thread, and a queued one is ordered by its call's event.
// - A blocking queued call resumes its caller once the call has run: the call
//   releases a functor of its own that the caller acquires.
// - A thread's end: the end of its finished() emission, whose direct slots
//   run in the ending thread, releases its QThread's private part, which a
//   successful QThread::wait acquires. (QtCore's wait for a thread that has
//   already ended returns at once, with nothing the sanitizer sees.)
//
// Qt's own loads and stores, and the copies and allocations it makes through
// the C library, stay out of the check through ignore_noninstrumented_modules
// (set in the test entry point). Nothing here hides an access of ours: a race
// that no such edge orders is still reported.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaType>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <QtCore/private/qmetaobject_p.h>
#include <QtCore/private/qobject_p.h>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

// The sanitizer runtime's, declared in a header this compiler does not ship.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, std::size_t),
                                                        void (*free_hook)(const volatile void *));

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

// QtCore's definitions of those below, looked up before main(): by the
// registration below or by an earlier call. Never in a function-local
// static, whose guard the sanitizer would see as an ordering between the
// first thread through it and every later one.
struct qt_core_functions {
    void (*lock)(QMutex *) = qt_function<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    bool (*try_lock)(QMutex *, int) = qt_function<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    void (*unlock)(QMutex *) = qt_function<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    bool (*wait_until)(QWaitCondition *, QMutex *, QDeadlineTimer) =
        qt_function<bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer)>(
            "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    bool (*wait_for)(QWaitCondition *, QMutex *, unsigned long) =
        qt_function<bool (*)(QWaitCondition *, QMutex *, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    bool (*join_until)(QThread *, QDeadlineTimer) =
        qt_function<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    bool (*join_for)(QThread *, unsigned long) =
        qt_function<bool (*)(QThread *, unsigned long)>("_ZN7QThread4waitEm");
    int (*register_type)(const ::QByteArray &, QMetaType::Destructor, QMetaType::Constructor, int,
                         QMetaType::TypeFlags, const QMetaObject *) =
        qt_function<int (*)(const ::QByteArray &, QMetaType::Destructor, QMetaType::Constructor, int,
                            QMetaType::TypeFlags, const QMetaObject *)>(
            "_ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6QFlagsINS_8TypeFlagEEPK11"
            "QMetaObject");
    bool (*invoke)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *) =
        qt_function<bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *)>(
            "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    void (*post)(QObject *, QEvent *, int) =
        qt_function<void (*)(QObject *, QEvent *, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
};

const qt_core_functions &qt_core()
{
    static qt_core_functions *functions = nullptr; // constant-initialized: no guard
    if (functions == nullptr)
        functions = new qt_core_functions;
    return *functions;
}

// QMetaCallEvent keeps the number of its arguments private; this is its
// layout, checked against the class below and against args() at each use.
struct meta_call_layout : QAbstractMetaCallEvent {
    void *slot_object;
    void **args;
    void *call_function;
    int nargs;
    ushort method_offset;
    ushort method_relative;
    char preallocated[3 * (sizeof(void *) + sizeof(int))];
};
static_assert(sizeof(meta_call_layout) == sizeof(QMetaCallEvent), "QMetaCallEvent's layout changed");

void on_allocation(const volatile void *block, std::size_t size)
{
    if (size == sizeof(QMetaCallEvent))
        __tsan_release(const_cast<void *>(block));
}

// The sanitizer takes an allocation hook only with a hook for frees.
void on_free(const volatile void *) {}

// The argument copies of a queued call are made before it is posted, and
// each is released once made (see releasing_constructor below).
void acquire_arguments(QMetaCallEvent *call)
{
    const auto *layout = reinterpret_cast<const meta_call_layout *>(call);
    if (layout->args != call->args())
        return;
    for (int n = 1; n < layout->nargs; ++n) {
        if (call->args()[n] != nullptr)
            __tsan_acquire(call->args()[n]);
    }
}

bool on_event(void **data)
{
    auto *event = static_cast<QEvent *>(data[1]);
    __tsan_acquire(event);
    if (event->type() == QEvent::MetaCall)
        acquire_arguments(static_cast<QMetaCallEvent *>(event));
    return false; // the event is delivered as usual
}

// The private part of each QThread whose finished() this thread is emitting,
// or null for any other emission, innermost last.
struct emission_stack {
    std::array<const void *, 32> ends{};
    std::size_t depth = 0;
};

thread_local emission_stack emissions;

const void *thread_end_edge(QThread *thread)
{
    return QObjectPrivate::get(thread);
}

// Set before main(), with the callbacks.
int finished_signal = -1;

void on_emission_begin(QObject *sender, int signal_index, void **)
{
    QThread *ending = signal_index == finished_signal ? qobject_cast<QThread *>(sender) : nullptr;
    if (emissions.depth < emissions.ends.size())
        emissions.ends[emissions.depth] = ending != nullptr ? thread_end_edge(ending) : nullptr;
    ++emissions.depth;
}

// The sender may have been deleted by a slot; a QThread waits for its
// finished() emission to end before it goes.
void on_emission_end(QObject *, int)
{
    if (emissions.depth == 0)
        return;
    --emissions.depth;
    if (emissions.depth < emissions.ends.size() && emissions.ends[emissions.depth] != nullptr)
        __tsan_release(const_cast<void *>(emissions.ends[emissions.depth]));
}

QSignalSpyCallbackSet emission_callbacks{on_emission_begin, nullptr, on_emission_end, nullptr};

// Registered before main(), so that the first queued call is covered.
const bool registered = [] {
    qt_core();
    finished_signal = QMetaObjectPrivate::signalIndex(QMetaMethod::fromSignal(&QThread::finished));
    if (__sanitizer_install_malloc_and_free_hooks(on_allocation, on_free) == 0) {
        std::fprintf(stderr, "tsan_qt_sync: no room for an allocation hook\n");
        std::abort();
    }
    qt_register_signal_spy_callbacks(&emission_callbacks);
    return QInternal::registerCallback(QInternal::EventNotifyCallback, on_event);
}();

// Constructors of registered types, each behind a wrapper of its own that
// releases the copy once it is made. A constructor is a bare function, so
// each wrapper finds its original by its slot.
constexpr std::size_t wrapped_capacity = 256;
std::array<std::atomic<QMetaType::Constructor>, wrapped_capacity> wrapped_constructors;
std::size_t wrapped_count = 0;
std::mutex wrapping_lock;

template <std::size_t slot>
void *construct_and_release(void *where, const void *copy)
{
    void *made = wrapped_constructors[slot].load(std::memory_order_acquire)(where, copy);
    __tsan_release(made);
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
    __tsan_mutex_pre_lock(this, 0);
    qt_core().lock(this);
    __tsan_mutex_post_lock(this, 0, 0);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    __tsan_mutex_pre_lock(this, __tsan_mutex_try_lock);
    const bool locked = qt_core().try_lock(this, timeout);
    __tsan_mutex_post_lock(this, __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed), 0);
    return locked;
}

void QMutex::unlock() noexcept
{
    __tsan_mutex_pre_unlock(this, 0);
    qt_core().unlock(this);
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
    return wait_unlocked(lockedMutex, [&] { return qt_core().wait_until(this, lockedMutex, deadline); });
}

bool QWaitCondition::wait(QMutex *lockedMutex, unsigned long time)
{
    return wait_unlocked(lockedMutex, [&] { return qt_core().wait_for(this, lockedMutex, time); });
}

bool QThread::wait(QDeadlineTimer deadline)
{
    const bool ended = qt_core().join_until(this, deadline);
    if (ended)
        __tsan_acquire(const_cast<void *>(thread_end_edge(this)));
    return ended;
}

bool QThread::wait(unsigned long time)
{
    const bool ended = qt_core().join_for(this, time);
    if (ended)
        __tsan_acquire(const_cast<void *>(thread_end_edge(this)));
    return ended;
}

int QMetaType::registerNormalizedType(const ::QByteArray &normalizedTypeName, Destructor destructor,
                                      Constructor constructor, int size, TypeFlags flags,
                                      const QMetaObject *metaObject)
{
    return qt_core().register_type(normalizedTypeName, destructor, releasing_constructor(constructor), size, flags,
                                   metaObject);
}

// The event of a queued call is released as it is made; a blocking one also
// hands the call's end back to its caller.
bool QMetaObject::invokeMethodImpl(QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type,
                                   void *ret)
{
    if (type != Qt::BlockingQueuedConnection)
        return qt_core().invoke(object, slot, type, ret);
    auto *blocking = new blocking_call_slot(slot);
    blocking->ref(); // alive until its edge is acquired
    const bool invoked = qt_core().invoke(object, blocking, type, ret);
    __tsan_acquire(blocking);
    blocking->destroyIfLastRef();
    return invoked;
}

void QCoreApplication::postEvent(QObject *receiver, QEvent *event, int priority)
{
    __tsan_release(event);
    qt_core().post(receiver, event, priority);
}

// As QtCore's, which posts the event in its own code, unseen.
void QObject::deleteLater()
{
    QCoreApplication::postEvent(this, new QDeferredDeleteEvent());
}
