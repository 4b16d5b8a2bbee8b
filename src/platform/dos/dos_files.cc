#include "platform/dos/dos_files.hh"

#include "platform/dos/interrupt_vectors.hh"
#include "platform/dos/real_mode.hh"

namespace vortelin::dos {
namespace {

constexpr std::uint16_t kInvalidFunction = 1;

// The driver's error codes that the critical-error handler passes on.
constexpr std::uint8_t kDriverWriteProtected = 0x00;
constexpr std::uint8_t kDriverNotReady = 0x02;

// INT 21h AH=59h: the extended error of the last call that failed. It
// changes DS and ES, which the compiler's code needs, and BP.
DosError ExtendedError() {
  std::uint16_t ax = 0x5900;
  std::uint16_t bx = 0;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "pushl %%ebp\n\t"
      "int $0x21\n\t"
      "popl %%ebp\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+a"(ax), "+b"(bx)
      :
      : "cx", "dx", "si", "di", "memory", "cc");
  return static_cast<DosError>(ax);
}

// What a failed call's code in AX means. After a critical error that was
// answered "fail", DOS gives a code of its own choosing (FreeDOS: access
// denied for a write-protected disk, too many open files for a drive
// without a disk), so the fault the driver reported comes first, then
// DOS's extended error, then AX.
DosError Refined(DosError returned, std::uint8_t critical) {
  if (critical == kDriverWriteProtected + 1) return DosError::kWriteProtected;
  if (critical == kDriverNotReady + 1) return DosError::kNotReady;
  const DosError extended = ExtendedError();
  return extended != DosError::kNone ? extended : returned;
}

// Every file call of INT 21h goes through here; once, not inlined.
[[gnu::noinline]] Registers DosCall(Registers r) {
  InterruptVectors::TakeCriticalError();
  r = Interrupt<0x21>(r);
  if (r.carry()) r.ax = static_cast<std::uint16_t>(Refined(static_cast<DosError>(r.ax), InterruptVectors::TakeCriticalError()));
  return r;
}

// AX is an error code only when carry is set; otherwise it holds a result or a leftover, so it
// must not be read as an error.
DosError ErrorOf(const Registers& r) {
  return r.carry() ? static_cast<DosError>(r.ax) : DosError::kNone;
}

// A call of INT 21h whose answer in AX is the value on success.
DosResult<std::uint16_t> Call(Registers r) {
  r = DosCall(r);
  return {r.ax, ErrorOf(r)};
}

// A failed open yields handle 0, which is also DOS's standard input, so callers must test ok()
// before using the value.
DosResult<FileHandle> Opened(DosResult<std::uint16_t> r) {
  if (!r.ok()) return {{}, r.error};
  return {{r.value}, DosError::kNone};
}

constexpr std::uint16_t kDeviceBit = 0x80;

struct ErrorName {
  std::uint16_t error;
  std::string_view text;
};

constexpr ErrorName kErrorNames[] = {
    {1, "Invalid function"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "Permission denied"},
    {6, "Invalid handle"},
    {8, "Insufficient memory"},
    {15, "Invalid drive"},
    {19, "Read-only file system"},  // a write-protected disk, as POSIX says it
    {21, "No medium found"},  // a drive not ready: most often no disk in it
    {25, "Seek error"},
    {27, "Sector not found"},
    {29, "Write fault"},
    {30, "Read fault"},
    {31, "Input/output error"},  // a general failure: what the driver could not name
    {32, "Sharing violation"},
    {33, "Lock violation"},
    {39, "No space left on device"},
    {80, "File exists"},
    {82, "Cannot make directory entry"},
    {83, "Disk error"},  // failed by the INT 24h handler: a drive not ready, a bad sector
    {static_cast<std::uint16_t>(DosError::kIsDirectory), "Is a directory"},
};

}  // namespace

// Searches the table in order: 2 gives "File not found", while a code without an entry, such as 7,
// gets the general words.
std::string_view ErrorText(std::uint16_t error) {
  for (const ErrorName& name : kErrorNames) {
    if (name.error == error) return name.text;
  }
  return "DOS error";
}

DosResult<FileHandle> OpenForReading(const DosName& name) {
  if (name.empty()) return {{}, DosError::kFileNotFound};
  return Opened(Call({.ax = 0x3D00, .dx = Near(name.c_str())}));
}

// Unlike CreateOrTruncate(), this never empties an existing file. CX = 0 asks for a file with no
// special attributes.
DosResult<FileHandle> CreateNew(const DosName& name) {
  if (name.empty()) return {{}, DosError::kPathNotFound};
  return Opened(Call({.ax = 0x5B00, .cx = 0, .dx = Near(name.c_str())}));
}

DosResult<FileHandle> CreateOrTruncate(const DosName& name) {
  if (name.empty()) return {{}, DosError::kPathNotFound};
  return Opened(Call({.ax = 0x3C00, .cx = 0, .dx = Near(name.c_str())}));
}

DosResult<std::uint16_t> Read(FileHandle file, void* bytes, std::uint16_t count) {
  return Call({.ax = 0x3F00, .bx = file.value, .cx = count, .dx = Near(bytes)});
}

DosResult<std::uint16_t> Write(FileHandle file, const void* bytes, std::uint16_t count) {
  return Call({.ax = 0x4000, .bx = file.value, .cx = count, .dx = Near(bytes)});
}

DosResult<bool> IsDevice(FileHandle file) {
  const Registers r = DosCall({.ax = 0x4400, .bx = file.value});
  return {(r.dx & kDeviceBit) != 0, ErrorOf(r)};
}

// Error 1 counts as success here, so the caller must still close the file to get its data written.
DosError Commit(FileHandle file) {
  const DosError error = Call({.ax = 0x6800, .bx = file.value}).error;
  return static_cast<std::uint16_t>(error) == kInvalidFunction ? DosError::kNone : error;
}

bool HandleToSpare() {
  const DosResult<std::uint16_t> copy = Call({.ax = 0x4500, .bx = kStandardError.value});
  if (copy.ok()) Close({copy.value});
  return copy.ok();
}

DosError Close(FileHandle file) { return Call({.ax = 0x3E00, .bx = file.value}).error; }

DosError Delete(const DosName& name) {
  if (name.empty()) return DosError::kFileNotFound;
  return Call({.ax = 0x4100, .dx = Near(name.c_str())}).error;
}

DosError Rename(const DosName& from, const DosName& to) {
  if (from.empty() || to.empty()) return DosError::kFileNotFound;
  // ES:DI is the new name: ES is this segment already.
  return Call({.ax = 0x5600, .dx = Near(from.c_str()), .di = Near(to.c_str())}).error;
}

DosResult<std::uint32_t> FileSize(const DosName& name) {
  const DosResult<FileHandle> opened = OpenForReading(name);
  if (!opened.ok()) return {0, opened.error};
  const Registers r = DosCall({.ax = 0x4202, .bx = opened.value.value, .cx = 0, .dx = 0});
  dos::Close(opened.value);
  return {static_cast<std::uint32_t>(r.dx) << 16 | r.ax, ErrorOf(r)};
}

DosResult<std::uint16_t> GetAttributes(const DosName& name) {
  if (name.empty()) return {0, DosError::kFileNotFound};
  const Registers r = DosCall({.ax = 0x4300, .dx = Near(name.c_str())});
  return {r.cx, ErrorOf(r)};
}

// DOS sets the attributes as a whole, so to change one bit, start from what GetAttributes()
// returned.
DosError SetAttributes(const DosName& name, std::uint16_t attributes) {
  if (name.empty()) return DosError::kFileNotFound;
  return Call({.ax = 0x4301, .cx = attributes, .dx = Near(name.c_str())}).error;
}

}  // namespace vortelin::dos
