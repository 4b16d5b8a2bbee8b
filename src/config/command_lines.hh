#pragma once
// The command lines a script can carry, each a fixed command text with the
// configuration values copied into its slots at fixed columns.

#include "config/config_table.hh"
#include "types/comm_directory.hh"
#include "types/field.hh"

namespace vortelin {

using WorkField = Field<65>;

struct CommandLines {
  Field<8> editor_line;
  Field<8> list_line;
  Field<8> special_line;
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
