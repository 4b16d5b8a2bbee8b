#pragma once
// The standard descriptors of a POSIX program.

namespace vortelin {

// Opens /dev/null in place of a closed standard descriptor: one left
// closed would go to the next file opened, and what is written to standard
// output or error would go into that file.
void KeepStandardDescriptorsOpen();

}  // namespace vortelin
