#pragma once

// The AAX module's exported entry points: plain C functions, which a host finds by name.
// 32-bit Windows builds use the stdcall convention, whose decorated names carry each function's
// argument size in bytes.

#include "Description.h"

#include <cstdint>

#if defined (_WIN32) && ! defined (_WIN64)
 #define QUELLMARK_AAX_CALLTYPE __stdcall
#else
 #define QUELLMARK_AAX_CALLTYPE
#endif

#if defined (_WIN32)
 #define QUELLMARK_AAX_EXPORT __declspec (dllexport)
#else
 #define QUELLMARK_AAX_EXPORT __attribute__ ((visibility ("default")))
#endif

namespace quellmark::aax
{
/** The SDK version the module reports: 2.6.1. */
constexpr std::uint64_t sdkVersion = 0x00000206013451B1ull;
} // namespace quellmark::aax

extern "C"
{
/** The host's side of a call, passed through unread. */
struct AcfHost;

/** A 128-bit class or interface identifier. */
struct AcfUid
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

/** Fills the collection with the module's effect. */
QUELLMARK_AAX_EXPORT quellmark::aax::Result QUELLMARK_AAX_CALLTYPE ACFRegisterPlugin (AcfHost* host,
                                                                                   quellmark::aax::Collection* collection);

/** The module registers no components beyond its effect: hands out nothing. */
QUELLMARK_AAX_EXPORT quellmark::aax::Result QUELLMARK_AAX_CALLTYPE ACFRegisterComponent (AcfHost* host,
                                                                                      std::uint32_t index,
                                                                                      void** component);

/** The module has no class factories: hands out nothing. */
QUELLMARK_AAX_EXPORT quellmark::aax::Result QUELLMARK_AAX_CALLTYPE ACFGetClassFactory (AcfHost* host,
                                                                                    const AcfUid* classId,
                                                                                    const AcfUid* interfaceId,
                                                                                    void** factory);

/** Success when nothing the module handed out is still alive. */
QUELLMARK_AAX_EXPORT quellmark::aax::Result QUELLMARK_AAX_CALLTYPE ACFCanUnloadNow (AcfHost* host);

QUELLMARK_AAX_EXPORT quellmark::aax::Result QUELLMARK_AAX_CALLTYPE ACFStartup (AcfHost* host);
QUELLMARK_AAX_EXPORT quellmark::aax::Result QUELLMARK_AAX_CALLTYPE ACFShutdown (AcfHost* host);

QUELLMARK_AAX_EXPORT quellmark::aax::Result QUELLMARK_AAX_CALLTYPE ACFGetSDKVersion (std::uint64_t* version);
}
