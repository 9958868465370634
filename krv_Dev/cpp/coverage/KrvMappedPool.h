// A pool file mapped into memory. Space is handed out from offset 0 upwards;
// the view moves when the pool grows, so callers keep offsets, not addresses.
#ifndef KRV_MAPPED_POOL_H
#define KRV_MAPPED_POOL_H

#include <cstdint>
#include <string>

class KrvMappedPool {
 public:
  static constexpr uint32_t alloc_Failed = 0xFFFFFFFFu;

  KrvMappedPool() = default;
  KrvMappedPool(const KrvMappedPool&) = delete;
  KrvMappedPool& operator=(const KrvMappedPool&) = delete;
  ~KrvMappedPool() { close(); }

  // Opens (creating) the file of that name in the work directory and maps it;
  // an empty file is extended to 1024 zero bytes. A file that is not a
  // regular file is refused. claimed_Fd, when given, is the file already open
  // (and its lock): the pool owns it from here on. False after a report.
  bool open(const std::string& name, int32_t baseSnapshot, int claimed_Fd = -1);
  // n bytes at offset used; the file grows by max(n, 1024) when they do not
  // fit. alloc_Failed after a report when the pool cannot grow.
  uint32_t alloc(uint32_t n);
  // A pool in memory only, named as the file would be, holding bytes (at
  // least 1024, zeros after them): the run counts on although its folder
  // cannot take its pool, and nothing of it is saved.
  bool open_Memory(const std::string& name, const std::string& bytes);
  // The address of the offset; null outside the mapped file.
  void* get_Ptr(uint32_t offset) const;
  // Offset + n lies inside the mapped file.
  bool holds(uint64_t offset, uint64_t n) const { return view && offset + n <= size; }
  // A pool error: the text, then errno, on one console line.
  static void report(const char* text);
  void close();
  // Writes the mapped pages and the file's size to disk: what a run lists
  // must outlast a crash. False, errno set, when that fails.
  bool sync();

  bool is_Open() const { return view != nullptr; }
  // Counted in memory only: its file could not be made or grown.
  bool is_In_Memory() const { return view && in_Memory; }
  int32_t get_Base_Snapshot() const { return base_Snapshot; }
  const std::string& get_Path() const { return path; }
  std::string get_Name() const;
  uint32_t get_Used() const { return used; }
  uint32_t get_Size() const { return size; }
  // Hands out space only from offset at least this far.
  void reserve_To(uint32_t offset) {
    if (offset > used) used = offset;
  }

 private:
  bool map(uint32_t new_Size);
  bool map_Memory(uint32_t new_Size);
  // A pool whose folder cannot take it goes on in memory, after the folder's error.
  bool go_To_Memory(int code, uint32_t new_Size);

  int32_t base_Snapshot = -1;
  std::string path;
  void* view = nullptr;
  int file = -1;
  uint32_t used = 0;
  uint32_t size = 0;
  bool in_Memory = false;
};

#endif
