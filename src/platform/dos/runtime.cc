// The functions the compiler may call for copies and fills, and the two
// that std::char_traits<char> (std::string_view) calls, since no C
// library is linked; no_builtin, so that no loop here becomes a call of
// itself. String instructions: small and quick on a 386.

#include <cstddef>

extern "C" {

__attribute__((no_builtin)) void* memcpy(void* destination, const void* source, std::size_t count) {
  void* d = destination;
  asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
  return destination;
}

__attribute__((no_builtin)) void* memmove(void* destination, const void* source, std::size_t count) {
  if (destination <= source || static_cast<const char*>(source) + count <= destination) {
    return memcpy(destination, source, count);
  }
  // Overlapping with the source first: copy from the end, downwards.
  void* d = static_cast<char*>(destination) + count - 1;
  const void* s = static_cast<const char*>(source) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
  return destination;
}

__attribute__((no_builtin)) void* memset(void* destination, int value, std::size_t count) {
  void* d = destination;
  asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return destination;
}

__attribute__((no_builtin)) int memcmp(const void* left, const void* right, std::size_t count) {
  const auto* l = static_cast<const unsigned char*>(left);
  const auto* r = static_cast<const unsigned char*>(right);
  for (std::size_t i = 0; i < count; ++i) {
    if (l[i] != r[i]) return l[i] - r[i];
  }
  return 0;
}

__attribute__((no_builtin)) void* memchr(const void* bytes, int value, std::size_t count) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < count; ++i) {
    if (b[i] == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(b + i);
  }
  return nullptr;
}

__attribute__((no_builtin)) std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // extern "C"
