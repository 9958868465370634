// What the Brix driver and collector do alike: choosing and loading the
// test picture of the next packet, and printing a packet they are done with.
#ifndef BRIX_BENCH_UTIL_H
#define BRIX_BENCH_UTIL_H

#include <cstdint>
#include <string>

class KrvImage;
class KrvPacket;

// The packet's column and row counts are 14-bit fields.
constexpr uint32_t brix_Max_Side = 16383;

// Loads picture TEST_IMAGE_FILE.index (format TEST_IMAGE_TYPE.index) into
// image. A missing index wraps to 0, which is then used without testing; a
// missing picture 0 gives false, as does a failed load (index unchanged). A
// picture wider or taller than brix_Max_Side is an error of the run, and false.
bool brix_Load_Test_Image(uint32_t& index, KrvImage& image);

// True when the video objects carry the picture's pixels: a bit depth of
// 8, 16, 24 or 32. Any other depth is reported as an error naming the file.
bool brix_Depth_Carried(const KrvImage& image);

// A required entry missing at Init: an error naming the key, so the run
// fails; who is the reporting method.
void brix_Missing_Entry(const std::string& who, const std::string& key);

// "*** Packet #<number> <verb> ***", the packet at level 1 and the time,
// behind two empty lines, on the console and then in the log.
void brix_Print_Packet(uint32_t number, const std::string& verb, const KrvPacket& packet);

#endif
