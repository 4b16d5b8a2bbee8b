#include "check/menu_rehearsal.hh"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "driver/run_sequence.hh"
#include "platform/host/host_file_system.hh"
#include "platform/host/whole_file.hh"
#include "script/batch_script.hh"

namespace vortelin {
namespace {

// The keys, one character each; once they run out the input has ended,
// which stops the run as it stops vortelin on a closed terminal. Ctrl+C
// stops it too: every keyboard of vortelin's turns it into the interrupt.
class KeySequence final : public Keyboard, public InterruptSource {
 public:
  // Holds a view, so the characters must outlive the run.
  explicit KeySequence(std::string_view keys) : keys_(keys) {}

  bool KeyWaiting() override { return true; }
  void AwaitKey() override {}
  std::uint8_t ReadKey() override {
    // Ctrl+C is not taken off the keys, so a further read asks for the stop again and what follows
    // it is not reached.
    if (keys_.empty() || keys_.front() == MenuRehearsal::kCtrlC) {
      ended_ = true;
      return kStandInKey;
    }
    const auto key = static_cast<std::uint8_t>(keys_.front());
    keys_.remove_prefix(1);
    return key;
  }
  // Reports the end once and clears it; another read sets it anew.
  bool TakeRequest() override { return std::exchange(ended_, false); }

 private:
  std::string_view keys_;
  bool ended_ = false;
};

class NoDisplay final : public Display {
 public:
  void Show(const TextScreen&) override {}
};

// The folder's files as a run reads them, keeping the first failure to open
// or read one: vortelin would take such a file for missing and still
// write a script, but these copies are the rehearsal's own, and one it
// cannot read makes its script not the one vortelin writes.
class WatchedFiles final : public FileSystem {
 public:
  explicit WatchedFiles(const Directory& directory) : files_(directory) {}

  OpenedInput OpenInput(std::string_view name) override {
    const OpenedInput opened = files_.OpenInput(name);
    if (opened.error.failed()) Note(name, opened.error);
    if (opened.file == nullptr) return opened;
    input_.file = opened.file;
    input_.name = name;
    input_.owner = this;
    return {&input_, {}};
  }
  OpenedOutput OpenReplacement(std::string_view name) override {
    return files_.OpenReplacement(name);
  }

  // The first file that could not be read, and why; none: code 0.
  const std::string& failed_name() const { return failed_name_; }
  FileError failure() const { return failure_; }

 private:
  class Input final : public InputFile {
   public:
    std::span<const std::uint8_t> ReadSome() override {
      const std::span<const std::uint8_t> bytes = file->ReadSome();
      if (bytes.empty() && file->error().failed()) owner->Note(name, file->error());
      return bytes;
    }
    FileError error() const override { return file->error(); }
    void Close() override { file->Close(); }

    InputFile* file = nullptr;
    std::string name;
    WatchedFiles* owner = nullptr;
  };

  void Note(std::string_view name, FileError error) {
    if (failure_.failed()) return;
    failure_ = error;
    failed_name_ = name;
  }

  HostFileSystem files_;
  Input input_;
  FileError failure_;
  std::string failed_name_;
};

[[noreturn]] void Throw(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

void WriteFile(const Directory& directory, const std::string& name, std::string_view bytes) {
  HostReplacementFile file;
  int error = file.Open(directory, name);
  if (error == 0) error = file.Write(bytes);
  if (error == 0) error = file.Commit();
  if (error != 0) Throw(error, "cannot write " + name + " in a scratch folder");
}

}  // namespace

MenuRehearsal::MenuRehearsal() {
  // Light grey on black: any colours reach the menu, and none matter here.
  WriteFile(directory(), "VORTELIN.SCR", std::string(2000, '\x07'));
}

int MenuRehearsal::CopyConfiguration(const Directory& base, const std::string& name) {
  HostReplacementFile copy;
  if (const int error = copy.Open(directory(), "VORTELIN.CFG"); error != 0) {
    Throw(error, "cannot write a scratch copy of " + name);
  }
  int write_error = 0;
  // After a failed write the remaining pieces are skipped and the first error is kept. A read
  // error returns before Commit, so a partial copy is not committed.
  const int read_error = ReadInPieces(base, name, [&](std::span<const std::uint8_t> piece) {
    if (write_error == 0) {
      write_error = copy.Write({reinterpret_cast<const char*>(piece.data()), piece.size()});
    }
  });
  if (read_error != 0) return read_error;
  if (write_error == 0) write_error = copy.Commit();
  if (write_error != 0) Throw(write_error, "cannot write a scratch copy of " + name);
  return 0;
}

std::optional<std::string> MenuRehearsal::Play(std::string_view keys) {
  KeySequence keyboard(keys);
  NoDisplay display;
  WatchedFiles files(directory());
  const RunResult result = RunMenu({keyboard, display, keyboard, files});
  if (const FileError failure = files.failure(); failure.failed()) {
    Throw(failure.code, "cannot read the scratch copy of " + files.failed_name());
  }
  if (result.exit_status == kExitInterrupted) return std::nullopt;
  if (result.exit_status != kExitNormal) {
    // As vortelin itself words it.
    std::string message;
    PutScriptFailure(result.script_error, std::strerror(result.script_error.code),
                     [&](std::string_view part) { message += part; });
    throw std::runtime_error(message);
  }
  std::string script;
  if (const int error = ReadWholeFile(directory(), std::string(kScriptFileName), script); error != 0) {
    Throw(error, "cannot read the scratch folder's VESK.BAT");
  }
  std::filesystem::remove(folder_.path() / kScriptFileName);
  return script;
}

}  // namespace vortelin
