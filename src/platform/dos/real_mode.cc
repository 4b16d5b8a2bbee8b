/*
 * Copies words between the program's segment and far memory with string instructions; a count of 0
 * copies nothing.
 */
#include "platform/dos/real_mode.hh"

namespace vortelin::dos {

void CopyWordsToFar(FarPointer destination, const std::uint16_t* source, std::uint16_t count) {
  std::uint16_t to = destination.offset;
  std::uint16_t from = Near(source);
  asm volatile(
      "pushw %%es\n\t"
      "movw %[segment], %%es\n\t"
      "rep movsw\n\t"
      "popw %%es"
      : "+D"(to), "+S"(from), "+c"(count)
      : [segment] "r"(destination.segment)
      : "memory");
}

void CopyWordsFromFar(std::uint16_t* destination, FarPointer source, std::uint16_t count) {
  std::uint16_t to = Near(destination);
  std::uint16_t from = source.offset;
  LoadFs(source.segment);
  // The segment override can change only the source of movsw; the destination is fixed to ES,
  // which already holds this segment.
  asm volatile("rep movsw %%fs:(%%si), %%es:(%%di)" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
}

}  // namespace vortelin::dos
