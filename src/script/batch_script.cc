#include "script/batch_script.hh"

namespace vortelin {
namespace {

using namespace std::string_view_literals;

constexpr Field<10> kEchoOffLine("ECHO OFF");
constexpr Field<5> kClsLine("CLS");

}  // namespace

Stopped BatchScript::WriteText(std::string_view text) {
  file_.record().Assign(text);
  file_.WriteLine();
  if (check_points_.After()) return kStop;
  file_.record().Clear();
  return kGoOn;
}

Stopped BatchScript::Begin() {
  file_.name().Assign(kScriptFileName);
  file_.OpenOutput();
  if (check_points_.After()) return kStop;
  file_.record().Clear();
  if (WriteLine(kEchoOffLine)) return kStop;
  return WriteLine(kClsLine);
}

BatchScript::Ended BatchScript::End(const CommDirectory& comm_directory) {
  if (WriteLine(comm_directory.Slice<2>(1))) return {kStop, {}};
  Field<30> return_dir_line("CD\\"sv);
  return_dir_line.Put(4, comm_directory.Slice<24>(4));
  if (WriteLine(return_dir_line)) return {kStop, {}};
  // The close puts the script in place and ends the run: an interrupt found
  // after it would report 150 beside a fresh script, so the check point
  // after the last line is the last one.
  file_.Close();
  return {kGoOn, file_.first_error()};
}

}  // namespace vortelin
