// The shim of tests/shims/failing_calls.cc, preloaded: only the
// end-to-end tests of the POSIX programs build it.

#include <cstdlib>
#include <string>

#include "e2e/vortelin_session.hh"

namespace vortelin::testing {

PtyOptions WithFailingCalls(const std::vector<std::pair<std::string, std::string>>& setting,
                            PtyOptions options) {
  options.environment.emplace_back("LD_PRELOAD", VORTELIN_FAILING_CALLS);
  options.environment.insert(options.environment.end(), setting.begin(), setting.end());
  // AddressSanitizer's runtime would want to be the first library.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment.emplace_back(
      "ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
  return options;
}

}  // namespace vortelin::testing
