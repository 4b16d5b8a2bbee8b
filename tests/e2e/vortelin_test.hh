#pragma once
// The native program's tests: the build names its path.

#include "e2e/vortelin_session.hh"

namespace vortelin::testing {

class VortelinTest : public SessionTest {
 protected:
  VortelinTest() : SessionTest({VORTELIN_BINARY}) {}
};

}  // namespace vortelin::testing
