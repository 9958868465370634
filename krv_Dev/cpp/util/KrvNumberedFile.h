// Numbered file names (name0.ext, name1.ext, ...) for a file written whole:
// the name is taken only by the finished file, so a run killed while it
// writes never leaves an empty or partial file under a numbered name.
#ifndef KRV_NUMBERED_FILE_H
#define KRV_NUMBERED_FILE_H

#include <cstdint>
#include <string>

// The numbered name that get_Free_File_Name would claim next, without
// claiming it (nothing is created); "" when every number is taken, which is
// reported as get_Free_File_Name reports it.
std::string krv_Next_Free_File_Name(const std::string& name, uint32_t max);
// Gives the finished file temp (in the directory of name) the first free
// numbered name made from name, by a hard link, and returns that name; temp
// stays. "" with errno set when no name could be taken (every number taken
// is also reported as get_Free_File_Name reports it).
std::string krv_Link_Free_File_Name(const std::string& temp, const std::string& name, uint32_t max);

#endif
