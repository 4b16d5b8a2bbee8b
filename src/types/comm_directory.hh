#pragma once
// Where the communications program lives: the script ends by going back
// there.

#include "types/field.hh"

namespace vortelin {

// Drive in columns 1-2, the directory below the root in 4-27.
using CommDirectory = Field<27>;

}  // namespace vortelin
