#include "KrvImageReport.h"

#include "KrvConfig.h"
#include "KrvErrorBlock.h"
#include "KrvSimTime.h"

void KrvImageReport::line(const std::string& text) {
  // The layer's failures stop nothing, but a run that had one has not passed
  // (a picture it could not save or load among them); warnings do not count.
  krv_Report(text.compare(0, 5, "ERROR") == 0 ? KrvMsg::image_Error : KrvMsg::image_Warning, {text});
}

std::string KrvImageReport::time() { return get_Sim_Time_Str(); }

void KrvImageReport::bound(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  line("x=" + std::to_string(x) + ">=" + std::to_string(width) + " or y=" + std::to_string(y) +
       ">=" + std::to_string(height) + " on time-" + time());
}

void KrvImageReport::out_Of_Bound(const std::string& head, uint32_t x, uint32_t y, uint32_t width,
                                  uint32_t height) {
  line(head);
  bound(x, y, width, height);
}

void KrvImageReport::matrix_Not_Found() {
  line("ERROR - KrvImage::PrintMatrixNotFound - Image matrix is not found, on time-" + time());
}

void KrvImageReport::error(const char* method, const std::string& text) {
  line(std::string("ERROR - KrvImage::") + method + " - " + text + ", on time-" + time());
}
