#pragma once

#include "Description.h"

namespace quellmark::aax
{
/** Registers the plug-in's effect with the collection: its names, category and one component
    for every main layout that both the host and the processor support, then the effect itself
    under its identifier, the manufacturer, the package names and the package version.

    Returns the null-object error, having registered nothing, when the collection hands out no
    effect descriptor.
*/
Result describePlugin (Collection& collection);

} // namespace quellmark::aax
