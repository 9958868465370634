// A trigger: an edge of an event source, or a comparison of its value.
#ifndef KRV_EVENT_H
#define KRV_EVENT_H

#include <cstdint>
#include <string>

#include "KrvEventHandle.h"

class krv_Cb;

enum krv_Edge : uint32_t { at_Posedge = 0, at_Negedge = 1, at_Change = 2 };
// The compare value stands on the left: krv_GT fires while the value is below it.
enum krv_Compare : uint32_t { krv_Equ = 0, krv_NEqu = 1, krv_GT = 2, krv_GTEqu = 3, krv_LT = 4, krv_LTEqu = 5 };

// Names of the edge codes and compare modes, as reports print them.
const char* krv_Edge_Name(uint32_t edge);
const char* krv_Compare_Name(uint32_t mode);

class KrvEvent {
 public:
  KrvEvent() = default;
  KrvEvent(const KrvEvent&) = default;
  KrvEvent(KrvEventHandle& handle, uint32_t edge) { set_Edge(handle, edge); }
  KrvEvent(KrvEventHandle& handle, uint32_t mode, uint32_t value) { set_Value(handle, mode, value); }
  // By signal name: the signal's event source, created when the name has none yet.
  KrvEvent(const std::string& signal_Name, uint32_t edge) { set_Edge(signal_Name, edge); }
  KrvEvent(const std::string& signal_Name, uint32_t mode, uint32_t value) { set_Value(signal_Name, mode, value); }
  KrvEvent& operator=(const KrvEvent&) = default;

  void set_Edge(KrvEventHandle& handle, uint32_t edge);
  void set_Value(KrvEventHandle& handle, uint32_t mode, uint32_t value);
  void set_Edge(const std::string& signal_Name, uint32_t edge);
  void set_Value(const std::string& signal_Name, uint32_t mode, uint32_t value);
  // Same source, compare value and mode, and the same edge when this is an edge trigger.
  bool operator==(const KrvEvent& other) const;

  bool is_Edge() const { return edge_Mode; }
  uint32_t get_Value() const { return compare_Value; }
  uint32_t get_Compare_Mode() const { return compare_Mode; }
  uint32_t get_Edge() const { return edge; }
  krv_Cb* get_Cb() const { return source; }

 private:
  void set_Edge_Fields(krv_Cb* cb, uint32_t edge_Code);
  void set_Value_Fields(krv_Cb* cb, uint32_t mode, uint32_t value);

  krv_Cb* source = nullptr;
  uint32_t compare_Value = 0xFFFFFFFF;
  uint32_t edge = at_Change;
  uint32_t compare_Mode = krv_Equ;
  bool edge_Mode = true;
  uint32_t change_Count = 0;
};

#endif
