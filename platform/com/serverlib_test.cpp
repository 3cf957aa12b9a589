/*
 * Tests loading an in-process server library by its path through QelGetClassObjectFromLibrary,
 * making its counter through the class factory, and unloading it with CoFreeUnusedLibraries. The
 * fixture builds on ComAllocBalance, whose Before() counts are compared with
 * QelGetComAllocCounts(). Tests that load the server end with CoFreeUnusedLibraries, so a later
 * test can find the library unloaded and its counts back at the start.
 */
#include "ole2.h"
#include "testing/buildpaths.h"
#include "testing/comallocbalance.h"
#include "testing/testcounter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

// Fixture helpers shared by the tests; each helper is static and keeps no state between calls.
class ServerLibrary : public ComAllocBalance {
protected:
    // A new counter from the test server, made through its class factory.
    static ITestCounter *NewCounter()
    {
        IClassFactory *factory = nullptr;
        HRESULT hr = QelGetClassObjectFromLibrary(kQelComTestServerPath, CLSID_TestCounter, IID_IClassFactory,
                                                  reinterpret_cast<void **>(&factory));
        EXPECT_EQ(hr, S_OK);
        // A null result lets each caller's ASSERT_NE stop the test instead of calling through a
        // bad pointer.
        if (FAILED(hr))
            return nullptr;
        ITestCounter *counter = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITestCounter, reinterpret_cast<void **>(&counter)), S_OK);
        // Only the counter stays referenced after this; the server's DllCanUnloadNow counts live
        // objects and locks, not factory references.
        factory->Release();
        return counter;
    }

    static LONG InstancesMade(ITestCounter *counter)
    {
        LONG made = 0;
        // The HRESULT is not checked, so a failed call reads as 0.
        counter->GetInstancesMade(&made);
        return made;
    }

    static bool IsLoaded()
    {
        // RTLD_NOLOAD gives a handle only if the library is already mapped and never loads it; the
        // dlclose drops the reference this probe added, so the probe cannot keep the library
        // loaded.
        void *handle = dlopen(kQelComTestServerPath, RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }
};

TEST_F(ServerLibrary, CreatesAClassFromTheLibraryAtAPath)
{
    ITestCounter *counter = NewCounter();
    ASSERT_NE(counter, nullptr);
    LONG count = 0;
    counter->Increment(&count);
    counter->Increment(&count);
    // Each Increment starts from the counter's own count of 0, so two calls give 1, then 2.
    EXPECT_EQ(count, 2);
    // The server's BSTRs come from the same COM layer as the host's.
    BSTR name = nullptr;
    ASSERT_EQ(counter->GetName(&name), S_OK);
    EXPECT_EQ(std::u16string(name), u"TestCounter");
    // Exactly one BSTR more than at the test's start shows that the server's SysAllocString was
    // counted by the host's COM layer.
    EXPECT_EQ(QelGetComAllocCounts().bstrs, Before().bstrs + 1);
    SysFreeString(name);
    counter->Release();
    CoFreeUnusedLibraries();
}

TEST_F(ServerLibrary, KeepsTheLibraryLoadedAndReusesIt)
{
    ITestCounter *first = NewCounter();
    ITestCounter *second = NewCounter();
    ASSERT_TRUE(first && second);
    // Both counters read the same library-wide count, so equal values show that one loaded copy
    // made both.
    EXPECT_EQ(InstancesMade(second), InstancesMade(first));
    EXPECT_GE(InstancesMade(second), 2);
    first->Release();
    second->Release();
    CoFreeUnusedLibraries();
}

TEST_F(ServerLibrary, UnloadsOnlyALibraryThatServesNoObject)
{
    ITestCounter *counter = NewCounter();
    ASSERT_NE(counter, nullptr);
    CoFreeUnusedLibraries();
    // A live counter makes DllCanUnloadNow answer S_FALSE, so the library stays.
    EXPECT_TRUE(IsLoaded());
    counter->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(IsLoaded());
    // Loaded afresh, the library counts from the start again.
    counter = NewCounter();
    ASSERT_NE(counter, nullptr);
    // The count restarts at zero on a fresh load, so the first new counter reads 1.
    EXPECT_EQ(InstancesMade(counter), 1);
    counter->Release();
    CoFreeUnusedLibraries();
}

TEST_F(ServerLibrary, PassesTheServersAnswerForAClassItDoesNotServe)
{
    const CLSID otherClass = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};
    // The pointer starts non-null so that the check below shows the call wrote nullptr into it.
    IClassFactory *factory = reinterpret_cast<IClassFactory *>(1);
    EXPECT_EQ(QelGetClassObjectFromLibrary(kQelComTestServerPath, otherClass, IID_IClassFactory,
                                           reinterpret_cast<void **>(&factory)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    CoFreeUnusedLibraries();
}

TEST_F(ServerLibrary, AMissingLibraryIsNotFound)
{
    IClassFactory *factory = nullptr;
    EXPECT_EQ(QelGetClassObjectFromLibrary("/nonexistent/libNothing.so", CLSID_TestCounter, IID_IClassFactory,
                                           reinterpret_cast<void **>(&factory)),
              CO_E_DLLNOTFOUND);
    // An empty path is reported the same way as a path to no file.
    EXPECT_EQ(QelGetClassObjectFromLibrary("", CLSID_TestCounter, IID_IClassFactory, reinterpret_cast<void **>(&factory)),
              CO_E_DLLNOTFOUND);
}

TEST_F(ServerLibrary, ALibraryWithoutTheEntryPointIsAnErrorInTheLibrary)
{
    // The COM layer itself is a shared library that exports no DllGetClassObject.
    IClassFactory *factory = nullptr;
    EXPECT_EQ(QelGetClassObjectFromLibrary(kQelComLibraryPath, CLSID_TestCounter, IID_IClassFactory,
                                           reinterpret_cast<void **>(&factory)),
              CO_E_ERRORINDLL);
}

TEST(ServerLibraryExports, AServerExportsOnlyItsEntryPoints)
{
    void *handle = dlopen(kQelComTestServerPath, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(dlsym(handle, "DllGetClassObject"), nullptr);
    EXPECT_NE(dlsym(handle, "DllCanUnloadNow"), nullptr);
    // The interface identifier is linked into the server but must not be visible to dlsym.
    EXPECT_EQ(dlsym(handle, "IID_ITestCounter"), nullptr);
    dlclose(handle);
}

} // namespace
