#include "config/config_loader.hh"

namespace vortelin {

ConfigLoad LoadConfig(TextLineFile& file, CheckPoints& check_points, ConfigReadWatcher* watcher) {
  ConfigLoad load;
  file.name().Assign(kConfigFileName);
  file.OpenInput();
  load.stopped = check_points.After();
  if (load.stopped || file.status().First() != '0') return load;
  load.opened = true;

  for (;;) {
    file.ReadNextLine();
    load.stopped = check_points.After();
    if (load.stopped) return load;
    if (watcher != nullptr) watcher->Read(file);
    if (file.status().First() == '1') break;
    // A file that ends right after a 0 byte is the core's own finding: its
    // record still counts, and end of file comes next.
    if (const FileError error = file.first_error(); error.code > 0) {
      load.read_error = error;
      break;
    }
    if (const auto keyword = MatchKeyword(file.record().View())) {
      load.table.Store(*keyword, file.record().Slice<ConfigEntry::kWidth>(1));
    }
  }
  file.Close();
  load.stopped = check_points.After();
  return load;
}

}  // namespace vortelin
