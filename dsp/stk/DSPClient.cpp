/*
 * Supplies the body that a pure virtual destructor still needs when derived objects are destroyed.
 */
#include "DSPClient.h"

namespace stk
{
DSPClient::~DSPClient() = default;
}
