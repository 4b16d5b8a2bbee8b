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
    // Only end of file ends the loop; a failed read's record is still
    // compared, and the reader reports end of file after it.
    if (file.status().First() == '1') break;
    if (const auto keyword = MatchKeyword(file.record().View())) {
      load.table.Store(*keyword, file.record().Slice<ConfigEntry::kWidth>(1));
    }
  }
  file.Close();
  load.stopped = check_points.After();
  return load;
}

}  // namespace vortelin
