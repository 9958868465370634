// Reading and writing the framework's own files safely. Every file the
// framework reads goes through here: it is opened without blocking and used
// only when it is a regular file, so a FIFO, a device or a directory in its
// place is reported instead of stalling the run or filling memory; and it is
// read only up to the size the file has when it is opened.
#ifndef KRV_FILE_IO_H
#define KRV_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The most a whole read takes: 1 GiB.
constexpr size_t krv_Max_Read_Bytes() { return size_t(1) << 30; }
// How much of an input line a message echoes: 200 characters.
constexpr size_t krv_Echo_Max_Chars() { return 200; }

// How an open or a whole read ended.
enum class KrvFileStatus { ok, missing, not_Regular, too_Big, failed };

struct KrvFileResult {
  KrvFileStatus status = KrvFileStatus::ok;
  int code = 0;  // errno of a failed service, else 0
  bool ok() const { return status == KrvFileStatus::ok; }
  bool missing() const { return status == KrvFileStatus::missing; }
  // For messages: "it is not a regular file", "it is larger than N bytes", or
  // the system's reason (strerror of code: "No such file or directory", ...).
  std::string describe() const;
  // describe() for the file name, adding for a missing file with a relative
  // name where it was looked for: the simulation's working directory, which
  // need not be where the bench's author thinks.
  std::string describe(const std::string& name) const;
};

// Reads the whole regular file, at most max_Bytes (larger files are refused
// whole, nothing is read).
KrvFileResult krv_Read_Regular_File(const std::string& path, std::string& bytes,
                                    size_t max_Bytes = krv_Max_Read_Bytes());

// Opens a regular file for reading as a stream (for readers that go line by
// line); null after setting result when it is missing, not regular or fails.
FILE* krv_Open_Regular_File(const std::string& path, KrvFileResult& result);

// A read-write descriptor of a regular file, created when missing (mode
// 0644); -1 after setting result when the path is not a regular file.
int krv_Open_Regular_Rw(const std::string& path, KrvFileResult& result);

// How the library's own output files open: emptied, or written at their end.
enum class KrvOutMode { truncate, append };
// A descriptor for writing one of the library's own output files. It is
// opened without blocking and kept only when it is a regular file (created
// when missing, mode 0644), so a FIFO, a device or a directory in its place is
// refused with not_Regular instead of stalling the run; a refused file is left
// as it was. -1 after setting result.
int krv_Open_Output(const std::string& path, KrvOutMode mode, KrvFileResult& result);
// The same as a C stream, for writers that format ("w" or "a").
FILE* krv_Open_Output_File(const std::string& path, KrvOutMode mode, KrvFileResult& result);
// Reads a line of file into piece, at most max_Chars characters of it: the
// whole line when it is no longer, its line end ("\n", or "\r\n") removed and
// ended set; else the first max_Chars characters, ended false, and the next
// call goes on in the same line. Memory stays bounded whatever the file holds.
// False at the end of the file.
bool krv_Read_Line_Piece(FILE* file, std::string& piece, size_t max_Chars, bool& ended);
// Skips the rest of the line that a piece was cut from, line end included;
// the number of characters skipped (line end not counted).
uint64_t krv_Skip_Line_Rest(FILE* file);
// Writes all n bytes, going on after short writes; false with errno set.
bool krv_Write_All(int fd, const char* data, size_t n);

// Writes the bytes through a temporary file in the same directory
// ("<path>.tmp<pid>") renamed over path, so that a reader, or a run killed
// half-way, never leaves a half-written file. The temporary is removed on failure.
KrvFileResult krv_Write_Whole_Atomic(const std::string& path, const std::string& bytes);
// The same for one of the library's own output files (a report, a dump, a
// picture): refused with not_Regular, and left as it is, when a FIFO, a
// device or a directory stands in its place, as krv_Open_Output refuses it.
KrvFileResult krv_Write_Whole_Output(const std::string& path, const std::string& bytes);
// The temporary name krv_Write_Whole_Atomic uses for path in this process.
std::string krv_Temp_Name(const std::string& path);
// True when name is "<base>.tmp<pid>" for some base and a process id that is
// not running any more: a temporary a killed run left behind.
bool krv_Is_Stale_Temp(const std::string& name);

// A text cut for a message: at most max_Chars characters, and a cut one ends
// with " ... [N more characters]" so the cut is visible.
std::string krv_Clip_For_Message(const std::string& text, size_t max_Chars = krv_Echo_Max_Chars());
#endif
