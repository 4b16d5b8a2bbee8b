#include "driver/run_sequence.hh"

#include <cstring>
#include <initializer_list>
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

// The data of one run. Every field not set otherwise starts as spaces.
class MenuRun {
 public:
  explicit MenuRun(const RunEnvironment& environment)
      : display_(environment.display),
        check_points_(environment.interrupts),
        keys_(environment.keyboard, environment.display, screen_, check_points_),
        colour_file_(environment.directory),
        line_file_(environment.directory) {}

  RunResult Run() {
    try {
      return Sequence();
    } catch (const InterruptStop&) {
      // Files are closed and an unfinished script dropped by now; the
      // screen stays as the run left it.
      display_.Show(screen_);
      return {kExitInterrupted, {}};
    }
  }

 private:
  RunResult Sequence() {
    screen_.ClearScreen();
    check_points_.After(CheckPoint::kScreen);
    if (!LoadColourMap()) return ShowNotice(Notice::kMissingFile);

    const ConfigLoad config = LoadConfig(line_file_, check_points_);
    if (!config.opened) return ShowNotice(Notice::kMissingConfiguration);
    const BuiltCommands built = BuildCommandLines(config.table);
    comm_directory_ = built.comm_directory;
    commands_ = built.lines;

    ShowMenuImage(screen_);
    check_points_.After(CheckPoint::kScreen);
    ApplyColourMap(screen_, colour_map_);
    return Menu(keys_.FullKeyWait());
  }

  // False when the file is missing or empty; the caller then shows the
  // missing-file notice.
  bool LoadColourMap() {
    const FileStatus opened = colour_file_.Open();
    check_points_.After(CheckPoint::kFile);
    if (opened.First() != '0') return false;
    const FileStatus read = colour_file_.ReadRecord(colour_map_);
    check_points_.After(CheckPoint::kFile);
    if (read.First() == '1') return false;
    colour_file_.Close();
    check_points_.After(CheckPoint::kFile);
    return true;
  }

  RunResult ShowNotice(Notice notice) {
    for (const NoticeLine& line : NoticeLines(notice)) {
      screen_.DisplayAt(line.position, line.text, line.attribute);
      check_points_.After(CheckPoint::kScreen);
    }
    keys_.FullKeyWait();
    return WriteScript({});
  }

  RunResult Menu(std::uint8_t key) {
    const CommandLines& c = commands_;
    for (;;) {
      switch (key) {
        case 'Q': return WriteScript({});
        case 'L': return WriteScript({c.list_line.View()});
        case 'S': return WriteScript({c.special_line.View()});
        case 'E': return WriteScript({c.editor_line.View()});
        case 'T':
          return WriteScript(
              {c.tag_change_dir_line.View(), c.tag_run_line.View(), c.tag_return_line.View()});
        case 'D':
        case 'U':
          if (auto done = Protocol(key == 'D')) return *done;
          key = keys_.FullKeyWait();
          break;
        default:
          key = keys_.ShortKeyWait();
          break;
      }
    }
  }

  // The script for the protocol chosen, or nothing after a cancel, which
  // leaves the window's band erased.
  std::optional<RunResult> Protocol(bool download) {
    const CommandLines& c = commands_;
    ShowProtocolWindow(screen_);
    check_points_.After(CheckPoint::kScreen);
    switch (keys_.FullKeyWait()) {
      case 'Z':
        return WriteScript({download ? c.download_zmodem_line.View() : c.upload_zmodem_line.View()});
      case 'Y':
        return WriteScript({download ? c.download_ymodem_line.View() : c.upload_ymodem_line.View()});
      case 'P':
        return WriteScript({download ? c.download_puma_line.View() : c.upload_puma_line.View()});
      default:
        EraseProtocolWindow(screen_);
        check_points_.After(CheckPoint::kScreen);
        return std::nullopt;
    }
  }

  RunResult WriteScript(std::initializer_list<std::string_view> action_lines) {
    BatchScript script(line_file_, check_points_);
    script.Begin();
    for (const std::string_view line : action_lines) script.WriteText(line);
    const int error = script.End(comm_directory_);
    display_.Show(screen_);
    if (error != 0) {
      // The folder is named where it refused the script, as the file
      // itself may be writable.
      return {kExitScriptNotWritten,
              std::string("vortelin: cannot write ") + std::string(kScriptFileName) + ": " +
                  (line_file_.folder_refused() ? "this folder: " : "") + std::strerror(error)};
    }
    return {kExitNormal, {}};
  }

  Display& display_;
  CheckPoints check_points_;
  TextScreen screen_;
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
