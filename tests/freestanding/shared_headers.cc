// Compiled only by the freestanding check: shared headers that no core
// source includes, which a platform with no C++ runtime takes as well.

#include "types/pc_keys.hh"
#include "types/utf8.hh"

namespace vortelin {

static_assert(PcKeyNamed("F1").shift == PcKey::Scan(84));
static_assert(utf8::Decode("\xC3\xA9").code_point == 0xE9);

}  // namespace vortelin
