#pragma once
// vortelin's own run sequence, played with keys on a copy of a
// configuration in a folder of its own: the scripts it writes, byte for
// byte, without touching the user's VESK.BAT.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/common/file.hh"

namespace vortelin {

class MenuRehearsal {
 public:
  // Makes the folder, with a colour file so that the runs reach the menu;
  // throws std::system_error when it cannot.
  MenuRehearsal();
  MenuRehearsal(const MenuRehearsal&) = delete;
  MenuRehearsal& operator=(const MenuRehearsal&) = delete;
  // Removes the folder and what it holds.
  ~MenuRehearsal();

  // Copies `name` in `base` as the folder's VORTELIN.CFG; 0 or the errno
  // value of reading it (a failure to write the copy throws).
  int CopyConfiguration(const Directory& base, const std::string& name);
  const Directory& directory() const { return directory_; }

  // The VESK.BAT a run leaves after `keys`, typed one character a key; none
  // when the keys end before it writes one. A script that cannot be written
  // throws.
  std::optional<std::string> Play(std::string_view keys);

 private:
  std::filesystem::path path_;
  FileDescriptor folder_;
  Directory directory_ = Directory::Current();
};

}  // namespace vortelin
