// The stub module krv and its description file of drivable wires.
#ifndef KRV_STUB_FILE_H
#define KRV_STUB_FILE_H

#include <string>

// Start-up check: finds krv.from_File_Name and reads the file it names.
void check_Stub_File();
void read_Desc_File(const std::string& file_Name);

#endif
