#include "script/batch_script.hh"

namespace vortelin {
namespace {

const Field<10> kEchoOffLine("ECHO OFF");
const Field<5> kClsLine("CLS");

}  // namespace

void BatchScript::WriteText(std::string_view text) {
  file_.record().Assign(text);
  file_.WriteLine();
  check_points_.After(CheckPoint::kFile);
  file_.record().Clear();
}

void BatchScript::Begin() {
  file_.name().Assign(kScriptFileName);
  file_.OpenOutput();
  check_points_.After(CheckPoint::kFile);
  file_.record().Clear();
  WriteLine(kEchoOffLine);
  WriteLine(kClsLine);
}

int BatchScript::End(const CommDirectory& comm_directory) {
  WriteLine(comm_directory.Slice<2>(1));
  Field<30> return_dir_line("CD\\");
  return_dir_line.Put(4, comm_directory.Slice<24>(4));
  WriteLine(return_dir_line);
  // The close puts the script in place and ends the run: an interrupt found
  // after it would report 150 beside a fresh script, so the check point
  // after the last line is the last one.
  file_.Close();
  return file_.first_error();
}

}  // namespace vortelin
