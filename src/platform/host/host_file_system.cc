#include "platform/host/host_file_system.hh"

#include <string>

namespace vortelin {

std::span<const std::uint8_t> HostFileSystem::Input::ReadSome() {
  // All that is buffered is handed over at once; the next call refills.
  const std::span<const std::uint8_t> bytes = file.Buffered();
  file.Skip(bytes.size());
  return bytes;
}

FileSystem::OpenedInput HostFileSystem::OpenInput(std::string_view name) {
  if (const int error = input_.file.Open(directory_, std::string(name)); error != 0) {
    return {nullptr, {error}};
  }
  return {&input_, {}};
}

FileSystem::OpenedOutput HostFileSystem::OpenReplacement(std::string_view name) {
  if (const int error = output_.file.Open(directory_, std::string(name)); error != 0) {
    return {nullptr, {error, output_.file.folder_refused()}};
  }
  return {&output_, {}};
}

}  // namespace vortelin
