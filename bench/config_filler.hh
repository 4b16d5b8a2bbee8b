#pragma once
// Lines for large configuration files: lower-case words separated by
// spaces and now and then a tab, some lines indented by tabs, from 1 to 400
// characters and one in fifty of 3000. No line starts with a keyword.

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace vortelin::bench {

inline std::string ConfigurationFiller(std::size_t size, std::string_view line_end) {
  static constexpr std::string_view kWords[] = {"alpha", "beta",  "gamma", "delta",  "epsilon",
                                                 "zeta",  "eta",   "theta", "iota",   "kappa",
                                                 "lambda", "mu",   "omicron", "rho", "sigma"};
  std::mt19937 random(1);
  std::string bytes;
  while (bytes.size() < size) {
    const std::size_t length = random() % 50 == 0 ? 3000 : 1 + random() % 400;
    std::string line(random() % 4, '\t');
    while (line.size() < length) {
      line += kWords[random() % std::size(kWords)];
      line += random() % 8 == 0 ? '\t' : ' ';
    }
    line.resize(length);
    bytes += line;
    bytes += line_end;
  }
  return bytes;
}

}  // namespace vortelin::bench
