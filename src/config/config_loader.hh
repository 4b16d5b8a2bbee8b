#pragma once
// Reads VORTELIN.CFG through the line file into the configuration table.

#include "config/config_table.hh"
#include "platform/check_points.hh"
#include "script/text_line_file.hh"

namespace vortelin {

inline constexpr std::string_view kConfigFileName = "VORTELIN.CFG";

struct ConfigLoad {
  ConfigTable table;
  // False when the file could not be opened; the table is then all spaces.
  bool opened = false;
  // A read of the file failed (the disk, not its bytes): what came before
  // is not the whole file, so it is taken for one that cannot be opened.
  FileError read_error;
  // A check point stopped the run; the file may still be open.
  Stopped stopped;
};

// Told of every read of the loading, with the file as the read left it,
// before its record is compared: so a tool sees just what vortelin sees.
class ConfigReadWatcher {
 public:
  virtual void Read(const TextLineFile& file) = 0;

 protected:
  ~ConfigReadWatcher() = default;
};

// Stores every keyword line until end of file, the last line of a keyword
// winning, and closes the file again; a failed read ends the loading. A check point follows every file
// operation.
[[nodiscard]] ConfigLoad LoadConfig(TextLineFile& file, CheckPoints& check_points,
                      ConfigReadWatcher* watcher = nullptr);

}  // namespace vortelin
