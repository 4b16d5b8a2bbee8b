#include "screens/colour_file.hh"

#include <cerrno>

namespace vortelin {

FileStatus ColourFile::Open() {
  const int error = input_.Open(directory_, std::string(kColourFileName));
  return error == 0 ? FileStatus::Success() : FileStatus::Failure(error);
}

FileStatus ColourFile::ReadRecord(ColourMap& map) {
  if (!input_.is_open()) return FileStatus::Failure(EBADF);
  const std::size_t got = input_.Read(map);
  if (got == map.size()) return FileStatus::Success();
  if (input_.error() != 0) return FileStatus::Failure(input_.error());
  if (got == 0) return FileStatus::EndOfFile();
  return FileStatus::Failure(EIO);
}

FileStatus ColourFile::Close() {
  if (!input_.is_open()) return FileStatus::Failure(EBADF);
  input_.Close();
  return FileStatus::Success();
}

}  // namespace vortelin
