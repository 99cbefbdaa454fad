// Linked into every executable on Windows; nothing calls it.
//
// With this toolchain a thread-local variable lives in storage that libgcc's emulated TLS frees from
// a thread-exit key of the threads library, and the destructors of thread-local objects run from
// another such key, the C++ library's. The threads library runs the keys' destructors in the order
// the keys were made. The TLS key is made at the first use of any thread-local variable, so by default
// it comes first: a thread-local object's destructor then runs on freed storage. Qt's regular
// expressions keep such an object per thread; on a worker that had used one, its destructor faulted
// at the thread's end. The fault is swallowed there, but it leaves the threads library's key lock
// held, and the C++ library's own end then waits for that lock forever: the process never exits.
//
// Registering one thread-exit destructor before anything else makes the C++ library's key first, so
// every thread-local object is destroyed while its storage is still there.

#include <windows.h>

namespace {

void Nothing(void*) {}

using ThreadAtExit = int (*)(void (*destructor)(void*), void* object, void* dso);

// Before the program's other static constructors: one of them may use a thread-local variable.
__attribute__((constructor(101))) void MakeThreadExitKeyFirst()
{
    // The C++ library's DLL, whose key Qt's DLLs use. A call by name could land in the C runtime's
    // own __cxa_thread_atexit, which the program links ahead of it and which keeps no key.
    const HMODULE cxx = GetModuleHandleW(L"libstdc++-6.dll");
    if (!cxx)
        return; // the C++ library is linked in statically: not this build's case
    if (const FARPROC atExit = GetProcAddress(cxx, "__cxa_thread_atexit"))
        reinterpret_cast<ThreadAtExit>(reinterpret_cast<void*>(atExit))(Nothing, nullptr, nullptr);
}

} // namespace
