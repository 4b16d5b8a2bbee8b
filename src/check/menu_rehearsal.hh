#pragma once
// vortelin's own run sequence, played with keys on a copy of a
// configuration in a folder of its own: the scripts it writes, byte for
// byte, without touching the user's VESK.BAT.

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/file.hh"
#include "platform/host/tool_files.hh"

namespace vortelin {

class MenuRehearsal {
 public:
  // Makes the folder, with a colour file so that the runs reach the menu;
  // throws std::system_error when it cannot.
  MenuRehearsal();
  MenuRehearsal(const MenuRehearsal&) = delete;
  MenuRehearsal& operator=(const MenuRehearsal&) = delete;

  // Copies `name` in `base` as the folder's VORTELIN.CFG; 0 or the errno
  // value of reading it (a failure to write the copy throws).
  int CopyConfiguration(const Directory& base, const std::string& name);
  const Directory& directory() const { return folder_.directory(); }

  // Not a key but the interrupt, on every system vortelin runs on.
  static constexpr char kCtrlC = '\x03';

  // The VESK.BAT a run leaves after `keys`, typed one character a key; none
  // when the keys end, or Ctrl+C comes, before it writes one. A script that
  // cannot be written, or a copy in the folder that cannot be read, throws.
  std::optional<std::string> Play(std::string_view keys);

 private:
  // Removed, with what it holds, with the rehearsal.
  ScratchFolder folder_{"vortelin-check"};
};

}  // namespace vortelin
