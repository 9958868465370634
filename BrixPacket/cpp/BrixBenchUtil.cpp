#include "BrixBenchUtil.h"

#include <iostream>
#include <ostream>

#include "KrvConfig.h"
#include "KrvEntry.h"
#include "KrvEntryMsg.h"
#include "KrvImage.h"
#include "KrvPacket.h"

bool brix_Load_Test_Image(uint32_t& index, KrvImage& image) {
  if (!Is_Entry_Exist("TEST_IMAGE_FILE", ext_Kind_Str, index)) {
    if (index == 0) return false;
    index = 0;
  }
  // GetStr's text is shared: copy it before the next lookup.
  const std::string file = GetStr("TEST_IMAGE_FILE", index);
  const int format = GetInt("TEST_IMAGE_TYPE", index);
  if (!image.LoadImage(file, static_cast<uint32_t>(format))) return false;
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  if (w <= brix_Max_Side && h <= brix_Max_Side) return true;
  // Cut to 14 bits the sizes would describe another picture than the one sent.
  krv_Error_Msg("picture " + file + " is " + std::to_string(w) + "x" + std::to_string(h) +
                ": a Brix packet carries at most " + std::to_string(brix_Max_Side) + " columns and " +
                std::to_string(brix_Max_Side) + " rows");
  return false;
}

namespace {

void print_To(std::ostream& os, uint32_t number, const std::string& verb, const KrvPacket& packet,
              const std::string& time) {
  os << "\n\n*** Packet #" << number << " " << verb << " ***\n";
  packet.Print(os, 1);
  os << "\n"
     << "Time Is: " << time << "\n\n";
  os.flush();
}

}  // namespace

void brix_Print_Packet(uint32_t number, const std::string& verb, const KrvPacket& packet) {
  const std::string time = get_Sim_Time_Str();
  print_To(std::cout, number, verb, packet, time);
  print_To(KrvConfig::get_Log_Stream(), number, verb, packet, time);
}

bool brix_Depth_Carried(const KrvImage& image) {
  const uint32_t depth = image.GetBitDepth();
  // The object sizes count whole bytes per pixel: a smaller or split byte
  // would leave the video objects empty.
  if (depth != 0 && depth <= 32 && depth % 8 == 0) return true;
  krv_Error_Msg("Brix test picture " + image.name + " is refused: its bit depth " + std::to_string(depth) +
                " is not 8, 16, 24 or 32");
  return false;
}

void brix_Missing_Entry(const std::string& who, const std::string& key) {
  krv_Error_Msg(who + " - required entry " + key + " was not found: nothing is started");
}
