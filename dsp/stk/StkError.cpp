/*
 * Carries a message with its kind and prints it on request.
 */
#include "StkError.h"

#include <iostream>

namespace stk
{
StkError::StkError (const std::string& m, Type t)
    : message (m),
      type (t)
{
}

void StkError::printMessage()
{
    std::cerr << '\n'
              << message << "\n\n";
}
}
