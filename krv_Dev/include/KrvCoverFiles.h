// The operating-system file services behind the coverage database, and the
// paths of its work directory.
#ifndef KRV_COVER_FILES_H
#define KRV_COVER_FILES_H

#include <cstdint>
#include <string>

// The output directory setting (else the current directory) + "/krv_Cover_Work".
std::string krv_Cover_Work_Dir();
// The work directory + "/" + name.
std::string krv_Cover_File_Path(const std::string& name);
// The directory without trailing separators, then one '/' and the name.
std::string krv_Append_Path(const std::string& dir, const std::string& name);
// A name that stays inside its directory: not empty, not "." or "..", no separator.
bool krv_Is_Plain_File_Name(const std::string& name);

std::string krv_Current_Dir();
uint32_t krv_Process_Id();
// The code of the last failing file service (errno).
int krv_Last_Error();
// Copies source over target (replacing it); false on failure.
bool krv_Copy_File(const std::string& source, const std::string& target);
// Creates the file empty when no file of that name exists; false when one does or on failure.
bool krv_Claim_File(const std::string& path);
// Writes the bytes through a temporary file renamed over path, so readers
// never see a half-written file.
bool krv_Write_File_Whole(const std::string& path, const std::string& bytes);
// The whole file; false when it cannot be opened or read.
bool krv_Read_File_Whole(const std::string& path, std::string& bytes);

#endif
