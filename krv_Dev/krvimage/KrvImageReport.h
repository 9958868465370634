// The report lines of the image layer: console and log, never a stop; an
// "ERROR" line counts as an error of the run.
#ifndef KRV_IMAGE_REPORT_H
#define KRV_IMAGE_REPORT_H

#include <cstdint>
#include <string>

class KrvImageReport {
 public:
  KrvImageReport() = delete;

  static void line(const std::string& text);
  // The simulation time in decimal.
  static std::string time();
  // The coordinate line that follows an out-of-bound report.
  static void bound(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
  // An out-of-bound report: its head, an empty line when the head ends in a
  // line end, then the coordinate line.
  static void out_Of_Bound(const std::string& head, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
  static void matrix_Not_Found();
  // "ERROR - KrvImage::<method> - " + text + ", on time-" + time.
  static void error(const char* method, const std::string& text);
};

#endif
