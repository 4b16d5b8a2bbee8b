/*
 * Turns the stored configuration values into finished command lines by writing fixed texts and
 * value slots into space-filled fields at set columns. A slot's column follows from the length of
 * the text before it, so changing a text means moving everything to its right. The lines that name
 * a list file then get its suffix through a 65-column work field, and the three upload lines
 * finally have their backslashes turned into slashes.
 */
#include "config/command_lines.hh"

#include <algorithm>

namespace vortelin {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kListFileSuffix = "/FILES.UP";
constexpr std::size_t kLastSuffixStart = 55;

// Runs the list-name fix-up on a field through the 65-column work field.
template <std::size_t N>
void FixUpListName(Field<N>& field) {
  WorkField work;
  work.Put(1, field);
  field = AppendListName(work).template Slice<N>(1);
}

// What the command lines take of `keyword`'s value.
template <Keyword keyword>
Field<UsedWidth(keyword)> Used(const ConfigTable& table) {
  return table.Value(keyword).template Slice<UsedWidth(keyword)>(1);
}

template <std::size_t N>
void BackslashesToSlashes(Field<N>& field) {
  for (std::size_t column = 1; column <= N; ++column) {
    if (field.At(column) == '\\') field.Set(column, '/');
  }
}

}  // namespace

WorkField AppendListName(WorkField work) {
  std::size_t counter = WorkField::kWidth;
  while (counter > 0 && work.At(counter) == ' ') --counter;
  // Tested before the suffix goes in: a blank line stays blank instead of becoming a bare
  // "/FILES.UP".
  if (counter == 0) return WorkField{};
  // The suffix has 9 characters, so the latest start, column 56, ends at column 64 and fits the
  // 65. Text ending at column 60 loses columns 56-60 to the suffix.
  counter = std::min(counter, kLastSuffixStart);
  work.Put(counter + 1, kListFileSuffix);
  return work;
}

BuiltCommands BuildCommandLines(const ConfigTable& table) {
  BuiltCommands built;
  CommDirectory& comm = built.comm_directory;
  CommandLines& lines = built.lines;

  comm = table.Value(Keyword::kComm);
  const auto port = Used<Keyword::kPort>(table);
  const auto transfer = Used<Keyword::kZmod>(table);
  const auto download = table.Value(Keyword::kDown);
  const auto upload = Used<Keyword::kUplo>(table);

  lines.editor_line = Used<Keyword::kEdit>(table);
  lines.list_line = Used<Keyword::kList>(table);
  lines.special_line = Used<Keyword::kSpec>(table);

  lines.tag_change_dir_line.Put(1, "cd\\"sv);
  // 24 columns from column 4 end at column 27, the full width of this line.
  lines.tag_change_dir_line.Put(4, upload);

  lines.tag_run_line.Put(1, "nixarpns "sv);
  lines.tag_run_line.Put(10, comm);

  lines.tag_return_line.Put(1, "cd\\"sv);
  // Columns 1-3 of the directory are dropped because "cd\" takes their place: "C:\COMM" gives
  // "cd\COMM".
  lines.tag_return_line.Put(4, comm.Slice<24>(4));

  lines.upload_puma_line.Put(1, "MPT hs p"sv);
  lines.upload_puma_line.Put(9, port);
  lines.upload_puma_line.Put(10, " s @"sv);
  lines.upload_puma_line.Put(14, comm);

  // Both command texts must stay 16 characters long: they fill columns 11-26, and the directory
  // follows the @ directly at column 27.
  for (auto [line, command] : {std::pair{&lines.upload_ymodem_line, " sb ha both -r @"sv},
                               std::pair{&lines.upload_zmodem_line, " sz ha both -r @"sv}}) {
    line->Put(1, transfer);
    line->Put(4, " port "sv);
    line->Put(10, port);
    line->Put(11, command);
    line->Put(27, comm);
  }

  lines.download_puma_line.Put(1, "MPT hs p"sv);
  lines.download_puma_line.Put(9, port);
  lines.download_puma_line.Put(10, " r "sv);
  lines.download_puma_line.Put(13, download);

  lines.download_ymodem_line.Put(1, transfer);
  lines.download_ymodem_line.Put(4, " port "sv);
  lines.download_ymodem_line.Put(10, port);
  lines.download_ymodem_line.Put(11, " ha both rb -r -g "sv);
  lines.download_ymodem_line.Put(29, download);

  lines.download_zmodem_line.Put(1, transfer);
  lines.download_zmodem_line.Put(4, " port "sv);
  lines.download_zmodem_line.Put(10, port);
  // This text ends at column 25; column 26 keeps its initial space, which parts the options from
  // the directory.
  lines.download_zmodem_line.Put(11, " ha both rz -rr"sv);
  lines.download_zmodem_line.Put(27, download);

  // Runs after all slots are filled, since the suffix goes behind the last character that is not a
  // space.
  FixUpListName(lines.tag_run_line);
  FixUpListName(lines.upload_puma_line);
  FixUpListName(lines.upload_ymodem_line);
  FixUpListName(lines.upload_zmodem_line);

  BackslashesToSlashes(lines.upload_puma_line);
  BackslashesToSlashes(lines.upload_ymodem_line);
  BackslashesToSlashes(lines.upload_zmodem_line);
  return built;
}

}  // namespace vortelin
