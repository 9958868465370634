// The operating-system file services behind the coverage database, and the
// paths of its work directory. Reads and writes go through KrvFileIo: only
// regular files are read, never past the size they have when opened.
#ifndef KRV_COVER_FILES_H
#define KRV_COVER_FILES_H

#include <cstdint>
#include <string>
#include <vector>

// The output directory setting (else the current directory) + "/krv_Cover_Work".
std::string krv_Cover_Work_Dir();
// The work directory + "/" + name.
std::string krv_Cover_File_Path(const std::string& name);
// The directory without trailing separators, then one '/' and the name.
std::string krv_Append_Path(const std::string& dir, const std::string& name);
// A name that stays inside its directory: not empty, not "." or "..", no separator.
bool krv_Is_Plain_File_Name(const std::string& name);
// "Test" and decimal digits: the name of a pool file.
bool krv_Is_Pool_Name(const std::string& name);

std::string krv_Current_Dir();
uint32_t krv_Process_Id();
// The code of the last failing file service (errno), 0 when it had none.
int krv_Last_Error();
// For messages: the system's reason after a failing service ("File too
// large"), else what was wrong with the file ("it is not a regular file").
std::string krv_Last_Error_Text();
// The last failure was only that the file does not exist.
bool krv_Last_Error_Missing();
// Records a failing service's code (errno) as the last error.
void krv_Set_Last_Error(int code);
// The names in the work directory; empty when it cannot be read.
std::vector<std::string> krv_Cover_Dir_Names();

// Copies the regular file source into the empty file open as target_Fd;
// false on failure, with the target emptied again.
bool krv_Copy_File(const std::string& source, int target_Fd);
// Writes the bytes into the empty file open as target_Fd; false on failure,
// with the target emptied again.
bool krv_Fill_File(int target_Fd, const std::string& bytes);
// Creates the file when no file of that name exists and holds an exclusive
// flock on it for as long as the descriptor stays open, so that other runs
// see the name as taken and its file as in use. -1 when one exists or on failure.
int krv_Claim_File(const std::string& path);
// Writes the bytes through a temporary file renamed over path, so readers
// never see a half-written file.
bool krv_Write_File_Whole(const std::string& path, const std::string& bytes);
// The whole regular file; false when it is missing, not regular or cannot be read.
bool krv_Read_File_Whole(const std::string& path, std::string& bytes);

// A pool file of the work directory that the snapshot list does not name but
// whose run finished it as snapshot position (1-based). lock_Fd holds its
// flock until the caller closes it.
struct KrvUnlistedPool {
  std::string name;
  uint32_t position;
  int lock_Fd;
};
// Removes the temporaries of the database's files ("krv.dgn", "snapshot",
// "field_map") that runs killed before their rename left behind.
void krv_Remove_Stale_Temps();
// Removes the pool files of the work directory that the list does not name,
// that no live run holds, that no run finished and that have not changed for
// a minute: what runs killed half-way left. Returns the unlisted pools that a
// run did finish, held locked, in the order of their positions.
std::vector<KrvUnlistedPool> krv_Sweep_Unlisted_Pools(const std::vector<std::string>& listed);

#endif
