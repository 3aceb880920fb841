// The AAX module's seven entry points.

#include "EntryPoints.h"

#include "PluginDescription.h"

namespace results = quellmark::aax::results;
using quellmark::aax::Result;

extern "C"
{
// The host argument is ignored; the result is describePlugin's own, which is success or, when the
// collection hands out no effect descriptor, nullObject.
Result QUELLMARK_AAX_CALLTYPE ACFRegisterPlugin (AcfHost*, quellmark::aax::Collection* collection)
{
    if (collection == nullptr)
        return results::nullObject;

    // Nothing may unwind into the host's C caller.
    try
    {
        return quellmark::aax::describePlugin (*collection);
    }
    catch (...)
    {
        // Whatever the description had already handed back to the host before the throw is not
        // undone here.
        return results::unhandledException;
    }
}

// The out-pointer is cleared before notImplemented is returned, so a host that reads it anyway
// finds nothing rather than a stale value.
Result QUELLMARK_AAX_CALLTYPE ACFRegisterComponent (AcfHost*, std::uint32_t, void** component)
{
    if (component == nullptr)
        return results::nullObject;

    *component = nullptr;
    return results::notImplemented;
}

Result QUELLMARK_AAX_CALLTYPE ACFGetClassFactory (AcfHost*, const AcfUid*, const AcfUid*, void** factory)
{
    if (factory == nullptr)
        return results::nullObject;

    *factory = nullptr;
    return results::notImplemented;
}

Result QUELLMARK_AAX_CALLTYPE ACFCanUnloadNow (AcfHost*)
{
    // Registration keeps nothing alive once it returns, and nothing else is ever handed out.
    return results::success;
}

// Startup and shutdown have no state to set up or release, so both always succeed.
Result QUELLMARK_AAX_CALLTYPE ACFStartup (AcfHost*)
{
    return results::success;
}

Result QUELLMARK_AAX_CALLTYPE ACFShutdown (AcfHost*)
{
    return results::success;
}

Result QUELLMARK_AAX_CALLTYPE ACFGetSDKVersion (std::uint64_t* version)
{
    if (version == nullptr)
        return results::nullObject;

    *version = quellmark::aax::sdkVersion;
    return results::success;
}
}
