/*
 * Carries one menu run from the cleared screen through the colour file, the configuration and the
 * key loop to the written script. Each step reports a stop to its caller, which returns at once,
 * so that the cleanup in Run happens on every path. Runs that are not interrupted, those that show
 * a notice included, end in WriteScript. The built command lines stay in the object because the
 * script writer is handed views into them.
 */
#include "driver/run_sequence.hh"

#include <initializer_list>
#include <optional>
#include <string_view>

#include "config/command_lines.hh"
#include "config/config_loader.hh"
#include "driver/key_input.hh"
#include "screens/colour_file.hh"
#include "screens/menu_screen.hh"
#include "screens/notices.hh"
#include "screens/protocol_window.hh"
#include "script/batch_script.hh"
#include "script/text_line_file.hh"

namespace vortelin {
namespace {

// How a run ends after a check point stopped it.
constexpr RunResult kInterrupted{kExitInterrupted, {}};

// The data of one run. Every field not set otherwise starts as spaces.
class MenuRun {
 public:
  explicit MenuRun(const RunEnvironment& environment)
      : display_(environment.display),
        check_points_(environment.interrupts),
        keys_(environment.keyboard, environment.display, screen_, check_points_),
        colour_file_(environment.files),
        line_file_(environment.files) {}

  RunResult Run() {
    const RunResult result = Sequence();
    // Nothing stays open: a script the run did not finish is dropped, and
    // the old one kept.
    colour_file_.Drop();
    line_file_.Drop();
    // After a stop the screen stays as the run left it.
    if (result.exit_status == kExitInterrupted) display_.Show(screen_);
    return result;
  }

 private:
  enum class ColourLoad { kLoaded, kMissing, kStopped };

  RunResult Sequence() {
    screen_.ClearScreen();
    if (check_points_.After()) return kInterrupted;
    // The colour file comes first, so with both files missing only the notice for this one
    // appears.
    switch (LoadColourMap()) {
      case ColourLoad::kLoaded: break;
      case ColourLoad::kMissing: return ShowNotice(Notice::kMissingFile);
      case ColourLoad::kStopped: return kInterrupted;
    }

    const ConfigLoad config = LoadConfig(line_file_, check_points_);
    // Tested before `opened`, which is also false when the stop came right after the open; the
    // other order would show a notice instead of ending the run.
    if (config.stopped) return kInterrupted;
    if (!config.opened || config.read_error.failed()) return ShowNotice(Notice::kMissingConfiguration);
    const BuiltCommands built = BuildCommandLines(config.table);
    comm_directory_ = built.comm_directory;
    commands_ = built.lines;

    ShowMenuImage(screen_);
    if (check_points_.After()) return kInterrupted;
    ApplyColourMap(screen_, colour_map_);
    return Menu(keys_.FullKeyWait());
  }

  // Missing when the file is missing or empty; the caller then shows the
  // missing-file notice.
  ColourLoad LoadColourMap() {
    const FileStatus opened = colour_file_.Open();
    if (check_points_.After()) return ColourLoad::kStopped;
    // Status '0' is a successful open. The kMissing returns skip Close and leave the file to the
    // Drop in Run.
    if (opened.First() != '0') return ColourLoad::kMissing;
    const FileStatus read = colour_file_.ReadRecord(colour_map_);
    if (check_points_.After()) return ColourLoad::kStopped;
    if (read.First() == '1') return ColourLoad::kMissing;
    colour_file_.Close();
    if (check_points_.After()) return ColourLoad::kStopped;
    return ColourLoad::kLoaded;
  }

  RunResult ShowNotice(Notice notice) {
    for (const NoticeLine& line : NoticeLines(notice)) {
      screen_.DisplayAt(line.position, line.text, line.attribute);
      if (check_points_.After()) return kInterrupted;
    }
    if (keys_.FullKeyWait().stopped) return kInterrupted;
    // Whatever key was pressed, a script without action lines is written, so a notice still ends
    // with the normal exit status if the writing succeeds.
    return WriteScript({});
  }

  // Takes the first key from the caller and loops until a key leads to a script or a stop. Keys
  // arrive upper-cased, so 'q' and 'Q' both match the one case.
  RunResult Menu(KeyRead read) {
    const CommandLines& c = commands_;
    for (;;) {
      if (read.stopped) return kInterrupted;
      switch (read.key) {
        case 'Q': return WriteScript({});
        case 'L': return WriteScript({c.list_line.View()});
        case 'S': return WriteScript({c.special_line.View()});
        case 'E': return WriteScript({c.editor_line.View()});
        case 'T':
          // The order matters: change to the upload directory, run the command there, then go
          // back.
          return WriteScript(
              {c.tag_change_dir_line.View(), c.tag_run_line.View(), c.tag_return_line.View()});
        case 'D':
        case 'U':
          // A filled result ends the run, whether the script was written or the run was
          // interrupted; only a cancelled window comes back empty and leads to another key.
          if (auto done = Protocol(read.key == 'D')) return *done;
          read = keys_.FullKeyWait();
          break;
        default:
          // An unknown key changed nothing on the screen, so the cursor is not parked again.
          read = keys_.ShortKeyWait();
          break;
      }
    }
  }

  // The script for the protocol chosen, or nothing after a cancel, which
  // leaves the window's band erased.
  std::optional<RunResult> Protocol(bool download) {
    const CommandLines& c = commands_;
    ShowProtocolWindow(screen_);
    // kInterrupted fills the optional, which keeps a stop apart from a cancel; returning nullopt
    // here would send the run back to the menu.
    if (check_points_.After()) return kInterrupted;
    const KeyRead read = keys_.FullKeyWait();
    if (read.stopped) return kInterrupted;
    switch (read.key) {
      case 'Z':
        return WriteScript({download ? c.download_zmodem_line.View() : c.upload_zmodem_line.View()});
      case 'Y':
        return WriteScript({download ? c.download_ymodem_line.View() : c.upload_ymodem_line.View()});
      case 'P':
        return WriteScript({download ? c.download_puma_line.View() : c.upload_puma_line.View()});
      // Every key but Z, Y and P cancels.
      default:
        EraseProtocolWindow(screen_);
        if (check_points_.After()) return kInterrupted;
        return std::nullopt;
    }
  }

  // With an empty list the loop does nothing, but Begin and End still run. Failures to write
  // surface only in the result of End; the earlier calls report just stops.
  RunResult WriteScript(std::initializer_list<std::string_view> action_lines) {
    BatchScript script(line_file_, check_points_);
    if (script.Begin()) return kInterrupted;
    for (const std::string_view line : action_lines) {
      if (script.WriteText(line)) return kInterrupted;
    }
    const BatchScript::Ended end = script.End(comm_directory_);
    // A stop outranks a write error, so the exit status is then the interrupted one.
    if (end.stopped) return kInterrupted;
    display_.Show(screen_);
    return {end.error.failed() ? kExitScriptNotWritten : kExitNormal, end.error};
  }

  Display& display_;
  CheckPoints check_points_;
  TextScreen screen_;
  // Holds references to screen_ and check_points_, so it must stay declared after both.
  KeyInput keys_;
  ColourFile colour_file_;
  ColourMap colour_map_ = InitialColourMap();
  TextLineFile line_file_;
  CommDirectory comm_directory_;
  CommandLines commands_;
};

}  // namespace

RunResult RunMenu(const RunEnvironment& environment) { return MenuRun(environment).Run(); }

}  // namespace vortelin
