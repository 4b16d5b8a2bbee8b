#pragma once
// The command lines a script can carry, each a fixed command text with the
// configuration values copied into its slots at fixed columns.

#include <cstddef>

#include "config/config_table.hh"
#include "types/comm_directory.hh"
#include "types/field.hh"

namespace vortelin {

using WorkField = Field<65>;

// How much of each keyword's value the command lines take, from its first
// column; vortelin-check tells what lies beyond.
constexpr std::size_t UsedWidth(Keyword keyword) {
  switch (keyword) {
    case Keyword::kPort: return 1;
    case Keyword::kZmod: return 3;
    case Keyword::kUplo: return 24;
    case Keyword::kEdit:
    case Keyword::kList:
    case Keyword::kSpec: return 8;
    case Keyword::kComm:
    case Keyword::kDown: break;
  }
  return ConfigValue::kWidth;
}

struct CommandLines {
  Field<UsedWidth(Keyword::kEdit)> editor_line;
  Field<UsedWidth(Keyword::kList)> list_line;
  Field<UsedWidth(Keyword::kSpec)> special_line;
  Field<27> tag_change_dir_line;
  Field<50> tag_run_line;
  Field<30> tag_return_line;
  Field<50> upload_puma_line;
  Field<61> upload_ymodem_line;
  Field<61> upload_zmodem_line;
  Field<65> download_puma_line;
  Field<55> download_ymodem_line;
  Field<55> download_zmodem_line;

  bool operator==(const CommandLines&) const = default;
};

struct BuiltCommands {
  CommDirectory comm_directory;
  CommandLines lines;
};

BuiltCommands BuildCommandLines(const ConfigTable& table);

// Appends "/FILES.UP" right after the last character that is not a space,
// starting no further right than column 56.
WorkField AppendListName(WorkField work);

}  // namespace vortelin
