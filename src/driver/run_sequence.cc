#include "driver/run_sequence.hh"

namespace vortelin {

RunResult RunMenu(const RunEnvironment&) { return {}; }

}  // namespace vortelin
