// Replaces the process's allocation functions and pthread lock/wait calls with versions that count
// what a probed thread does, then forward to glibc.
#include "AllocationProbe.h"

#include <dlfcn.h>
#include <malloc.h>
#include <new>
#include <pthread.h>

// Allocator entry points under glibc's internal names. Forwarding to these keeps the replacements
// below from calling themselves, and avoids a dlsym lookup, which may allocate on its own.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    // A depth, not a flag: when an inner region ends inside an outer one, the outer one goes on
    // counting. Being thread-local, it leaves work on other threads uncounted.
    thread_local int regionDepth = 0;
    // Only ever grows; a region reports the difference from its own starting copy, so nothing has
    // to be reset between regions.
    thread_local allocprobe::Counts totals;

    inline void countAllocation() noexcept
    {
        if (regionDepth > 0)
            ++totals.allocations;
    }

    inline void countLock() noexcept
    {
        if (regionDepth > 0)
            ++totals.locks;
    }

    using MutexFn = int (*) (pthread_mutex_t*);
    using CondWaitFn = int (*) (pthread_cond_t*, pthread_mutex_t*);
    using CondTimedWaitFn = int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);

    MutexFn realMutexLock = nullptr;
    CondWaitFn realCondWait = nullptr;
    CondTimedWaitFn realCondTimedWait = nullptr;

    // Runs when the binary is loaded. Other start-up code can lock a mutex earlier than that, so
    // the wrappers call it themselves when they find a null pointer.
    __attribute__ ((constructor)) void resolveRealFunctions()
    {
        realMutexLock = (MutexFn) dlsym (RTLD_NEXT, "pthread_mutex_lock");
        // The symbol version is named because glibc on x86-64 also exports an older
        // condition-variable interface under the same name, and a plain dlsym may return that
        // incompatible one.
        realCondWait = (CondWaitFn) dlvsym (RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2");
        realCondTimedWait = (CondTimedWaitFn) dlvsym (RTLD_NEXT, "pthread_cond_timedwait", "GLIBC_2.3.2");
    }
}

namespace allocprobe
{
    // Copies the totals before counting goes on. If the thread stood at 5 allocations and makes 2
    // more, counts() gives 2. What a nested region counts also shows in the outer one.
    ScopedRegion::ScopedRegion() noexcept : start (totals) { ++regionDepth; }
    ScopedRegion::~ScopedRegion() noexcept { --regionDepth; }

    Counts ScopedRegion::counts() const noexcept
    {
        return { totals.allocations - start.allocations, totals.locks - start.locks };
    }

    Counts threadTotals() noexcept { return totals; }
}

//==============================================================================
extern "C"
{
    void* malloc (size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t n, size_t size)
    {
        countAllocation();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, size_t size)
    {
        // Counts one for each call, even if the block is resized in place.
        countAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        // Freeing is forwarded uncounted, so a new and delete pair adds one allocation, not two.
        __libc_free (p);
    }

    void* memalign (size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        countAllocation();
        void* p = __libc_memalign (alignment, size);
        // Failure is reported through the return value, and *result is left as it was.
        if (p == nullptr)
            return 12; // ENOMEM
        *result = p;
        return 0;
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        // Counted before the real call, so an uncontended lock counts as much as one that has to
        // wait.
        countLock();
        if (realMutexLock == nullptr)
            resolveRealFunctions();
        return realMutexLock (mutex);
    }

    int pthread_cond_wait (pthread_cond_t* cond, pthread_mutex_t* mutex)
    {
        countLock();
        if (realCondWait == nullptr)
            resolveRealFunctions();
        return realCondWait (cond, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* cond, pthread_mutex_t* mutex, const struct timespec* t)
    {
        countLock();
        if (realCondTimedWait == nullptr)
            resolveRealFunctions();
        return realCondTimedWait (cond, mutex, t);
    }
}

//==============================================================================
void* operator new (std::size_t size)
{
    // This malloc is the replacement above, which does the counting; counting here too would give
    // two for each new. Size 0 becomes 1 because malloc (0) may return null, which would look like
    // a failure.
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }

void* operator new (std::size_t size, std::align_val_t al)
{
    // A request for zero bytes asks for one alignment unit instead: 0 bytes aligned to 64 becomes
    // 64 bytes.
    if (void* p = aligned_alloc ((size_t) al, size == 0 ? (size_t) al : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t al) { return operator new (size, al); }

// Each form of delete can end in free, because each form of new above takes its memory from
// glibc's heap, aligned blocks included.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
