/*
 * Carries out the build, text and preview commands on top of the picture parser and formatter.
 * RunColoursTool sorts the arguments into options and operands, checks their number and hands over
 * to one function per command, whose result is the exit status. Build reads a picture and writes
 * attribute bytes; the other two share ReadColourFile, which fills a map from a colour file and
 * prints its own message on failure. Streams, base directory and the preview callback are passed
 * in, so nothing here opens a terminal itself.
 */
#include "colours/colours_tool.hh"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <variant>
#include <vector>

#include "colours/colour_picture.hh"
#include "platform/host/copyright.hh"
#include "platform/host/tool_files.hh"
#include "platform/host/whole_file.hh"

namespace vortelin {
namespace {

constexpr std::string_view kProgram = "vortelin-colours";

constexpr std::string_view kUsage =
    "usage: vortelin-colours build PICTURE [VORTELIN.SCR]\n"
    "       vortelin-colours text [VORTELIN.SCR]\n"
    "       vortelin-colours preview [VORTELIN.SCR]\n";

constexpr std::string_view kHelp =
    "\n"
    "Turns a colour picture, a text you can edit in any editor, into\n"
    "VORTELIN.SCR, the 2000 attribute bytes that colour vortelin's menu, and back.\n"
    "\n"
    "  build PICTURE [FILE]  writes the colour file, VORTELIN.SCR by default, whole\n"
    "                        or not at all: a faulty picture writes nothing; a\n"
    "                        device, a FIFO or a link is written straight through,\n"
    "                        and - is standard output\n"
    "  text [FILE]           prints the picture of a colour file, VORTELIN.SCR by\n"
    "                        default; build it back after editing\n"
    "  preview [FILE]        shows vortelin's menu in the colours of a colour file,\n"
    "                        VORTELIN.SCR by default, until a key is pressed\n"
    "  --help                shows this text\n"
    "  --version             shows the version\n"
    "\n"
    "The picture, in UTF-8:\n"
    "  # Lines that start with '#', blanks before it allowed, are comments.\n"
    "  25 lines of exactly 80 cell letters, one letter per screen cell, row 1\n"
    "  first; then a legend line for every letter used:\n"
    "    LETTER = FOREGROUND on BACKGROUND [blink]     e.g.  B = yellow on blue\n"
    "  A legend line may end with a '#' comment. Blank lines may stand before\n"
    "  the grid and in the legend.\n"
    "Colours: black, blue, green, cyan, red, magenta, brown, light grey, dark grey,\n"
    "  light blue, light green, light cyan, light red, light magenta, yellow,\n"
    "  white. Case does not matter, \"gray\" is \"grey\", and \"light\" or \"dark\"\n"
    "  may be joined to the colour (\"lightgrey\"). A background is one of the\n"
    "  first eight.\n"
    "Cell letters: printable ASCII except space, '#' and '='; U+00A1 to U+00FF\n"
    "  except U+00AD; U+0100 to U+017F. Enough for all 256 attributes at once.\n"
    "A colour file shorter than 2000 bytes leaves the cells after it at 0x20\n"
    "(black on green) in vortelin; its picture draws them so.\n"
    "\n"
    "Exit status: 0 done, 1 a faulty picture or a file that cannot be read or\n"
    "written, 2 a usage error, 150 a preview or a build ended by Ctrl+C or a\n"
    "signal.\n";

constexpr std::string_view kDefaultColourFile = "VORTELIN.SCR";
// As an output of build.
constexpr std::string_view kStandardOutput = "-";

// Why `path` cannot be read, after "cannot read PATH: ".
std::string ReadFailure(int error) {
  // kNotRegularFile gets its own wording; other values are passed to strerror as error numbers.
  return error == kNotRegularFile ? "not a regular file" : std::strerror(error);
}

// Returns the status so that a command can report and leave in one statement. ReadColourFile uses
// it for the message alone.
int Fail(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n";
  return kToolFailed;
}

int UsageError(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n" << kUsage << "Try 'vortelin-colours --help'.\n";
  return kToolUsage;
}

int Build(const std::string& picture_path, const std::string& output_path, std::ostream& out,
          std::ostream& err, const Directory& base) {
  std::string text;
  // The picture is read and parsed completely before the output is touched, so a faulty picture
  // leaves an existing colour file as it was.
  if (const int error = ReadWholeFile(base, picture_path, text); error != 0) {
    return Fail(err, "cannot read " + picture_path + ": " + ReadFailure(error));
  }
  const auto parsed = ParseColourPicture(text);
  if (const auto* fault = std::get_if<PictureError>(&parsed)) {
    // Gives PATH:LINE:COLUMN: MESSAGE, a form that many editors can jump to.
    return Fail(err, picture_path + ":" + std::to_string(fault->line) + ":" +
                         std::to_string(fault->column) + ": " + fault->message);
  }
  const ColourMap& map = std::get<ColourMap>(parsed);
  // A view of the map's own storage without a copy; it is valid as long as parsed lives, which
  // covers both ways of writing below.
  const std::string_view bytes(reinterpret_cast<const char*>(map.data()), map.size());
  if (output_path == kStandardOutput) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Why it failed is said by the caller, which knows the reason.
    return out ? kToolOk : kToolFailed;
  }
  // Kept apart from the write error because the bytes are already in place when it is set: it
  // leads to a warning, and the status stays kToolOk.
  int mode_error = 0;
  if (const int error = WriteWholeFile(base, output_path, bytes, &mode_error); error != 0) {
    // As vortelin's: the old file stays, and the status says why.
    if (error == kInterruptedWrite) return kToolInterrupted;
    return Fail(err, "cannot write " + output_path + ": " + std::strerror(error));
  }
  if (mode_error != 0) {
    err << kProgram << ": warning: " << output_path
        << " does not keep the old file's permissions: " << std::strerror(mode_error) << "\n";
  }
  return kToolOk;
}

// A colour file as vortelin reads it: the first 2000 bytes, no more read,
// and 0x20 for the cells a short file does not reach.
struct ColourFileRead {
  // Starts with the fill value in each cell, and reading overwrites from the front. A short file
  // therefore needs no padding step.
  ColourMap map = InitialColourMap();
  std::size_t read = 0;     // bytes of the file in `map`
  std::uint64_t size = 0;   // of the whole file
};

// False after a message on `err`.
bool ReadColourFile(const std::string& path, const Directory& base, std::ostream& err,
                    ColourFileRead& colours) {
  HostInputFile file;
  if (const int error = file.Open(base, path); error != 0) {
    Fail(err, "cannot read " + path + ": " + ReadFailure(error));
    return false;
  }
  colours.read = file.Read(colours.map);
  // Must precede the test for an empty file: a read that fails at once also leaves zero bytes and
  // would be reported as empty.
  if (file.error() != 0) {
    Fail(err, "cannot read " + path + ": " + std::strerror(file.error()));
    return false;
  }
  if (colours.read == 0) {
    Fail(err, path + " is empty; vortelin shows its missing-file notice for it");
    return false;
  }
  // Keeps the size from being smaller than the number of bytes actually read, whatever length the
  // file reports.
  colours.size = std::max<std::uint64_t>(file.size(), colours.read);
  return true;
}

// The output is itself a valid picture: the explanations go in as notes, which the formatter
// writes as comments, so build accepts it unedited.
int Text(const std::string& path, std::ostream& out, std::ostream& err, const Directory& base) {
  ColourFileRead colours;
  if (!ReadColourFile(path, base, err, colours)) return kToolFailed;
  const ColourMap& map = colours.map;

  std::vector<std::string> notes = {
      "Colours of " + path + " as a picture: 25 rows of 80 cell letters, one",
      "per screen cell, then the legend, LETTER = FOREGROUND on BACKGROUND [blink].",
      "After editing, turn it back with",
      "  vortelin-colours build PICTURE " + path,
  };
  // The number of bytes read is also the index of the first cell the file does not reach, and
  // being below the map's size it is a real cell. A file of exactly 2000 bytes gets neither extra
  // note.
  if (colours.read < map.size()) {
    const ScreenPosition next = ScreenPosition::FromCell(static_cast<int>(colours.read));
    notes.push_back("");
    notes.push_back("The file holds only " + std::to_string(colours.read) +
                    " bytes. vortelin shows the cells after them, from row " +
                    std::to_string(next.Row()) + " column " + std::to_string(next.Column()) + ",");
    notes.push_back("in 0x20, black on green, and so does this picture.");
  } else if (colours.size > map.size()) {
    notes.push_back("");
    notes.push_back("The file holds " + std::to_string(colours.size) +
                    " bytes; vortelin reads the first 2000, and so does this picture.");
  }
  out << FormatColourPicture(map, notes);
  return out ? kToolOk : kToolFailed;
}

int Preview(const std::string& path, std::ostream& err, const Directory& base,
            const ScreenPreview& preview) {
  ColourFileRead colours;
  if (!ReadColourFile(path, base, err, colours)) return kToolFailed;
  // Pushes out anything still buffered on err before the callback takes over the terminal.
  err.flush();
  return preview(MenuPreview(colours.map));
}

}  // namespace

// Goes through all the arguments before looking at the command, so --help and --version work in
// any position. The first argument that settles the matter wins: an unknown option ahead of --help
// is still a usage error.
int RunColoursTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const Directory& base, std::string_view version,
                   const ScreenPreview& preview) {
  std::vector<std::string> operands;
  bool options_end = false;
  for (const std::string& arg : args) {
    // Only the first "--" is swallowed. What follows is taken as operands, so a picture whose name
    // starts with '-' can be given.
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && (arg == "--help" || arg == "-h")) {
      out << kUsage << kHelp;
      return kToolOk;
    } else if (!options_end && arg == "--version") {
      out << kProgram << " " << version << "\n" << kCopyrightLines;
      // The length test lets a single "-" through as an operand, which Build takes as standard
      // output.
      return kToolOk;
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      return UsageError(err, "unknown option '" + arg + "'");
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.empty()) return UsageError(err, "no command given");
  const std::string& command = operands[0];
  if (command == "build") {
    // The counts include the command word itself, so build takes two or three operands and the
    // other commands one or two.
    if (operands.size() < 2) return UsageError(err, "build needs a picture");
    if (operands.size() > 3) return UsageError(err, "too many arguments for build");
    return Build(operands[1], operands.size() == 3 ? operands[2] : std::string(kDefaultColourFile),
                 out, err, base);
  }
  if (command == "text") {
    if (operands.size() > 2) return UsageError(err, "too many arguments for text");
    return Text(operands.size() == 2 ? operands[1] : std::string(kDefaultColourFile), out, err,
                base);
  }
  if (command == "preview") {
    if (operands.size() > 2) return UsageError(err, "too many arguments for preview");
    if (!preview) return Fail(err, "preview: no terminal to show the menu on");
    return Preview(operands.size() == 2 ? operands[1] : std::string(kDefaultColourFile), err, base,
                   preview);
  }
  return UsageError(err, "unknown command '" + command + "'");
}

// Works on a screen of its own and returns it, so the picture can be checked without a terminal.
// The image goes in before the colours, and the cursor is parked last.
TextScreen MenuPreview(const ColourMap& map) {
  TextScreen screen;
  screen.ClearScreen();
  ShowMenuImage(screen);
  ApplyColourMap(screen, map);
  screen.ParkCursor();
  return screen;
}

int ShowUntilKey(Keyboard& keyboard, Display& display, InterruptSource& interrupts,
                 const TextScreen& screen) {
  // The loop below asks again after each AwaitKey, so a wait that returns without a key does not
  // end the preview.
  display.Show(screen);
  while (!keyboard.KeyWaiting()) keyboard.AwaitKey();
  // The key's value is dropped, as any key will do; whether it stood for an interrupt is learned
  // from the request alone.
  keyboard.ReadKey();
  // Ctrl+C and the signals leave a stand-in key and the request.
  return interrupts.TakeRequest() ? kToolInterrupted : kToolOk;
}

}  // namespace vortelin
