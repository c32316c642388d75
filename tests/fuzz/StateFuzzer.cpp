// Untrusted state blocks from a host: never crash; a refused block leaves the state as it was,
// and whatever is accepted is stored within the limit and reads back byte for byte.
#include <cstdint>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::initialiseOnce();
    fuzzsupport::checkStateRoundTrip (data, size);
    return 0;
}
