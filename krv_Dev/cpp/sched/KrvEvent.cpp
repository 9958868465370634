/*
 * Names edge and compare codes for messages, and fills a KrvEvent with its source callback and
 * either an edge or a compare condition.
 */
#include "KrvEvent.h"

#include "krv_Signal_Cb.h"

// Code 1 gives "AtNeg"; 3 or more gives an empty string.
const char* krv_Edge_Name(uint32_t edge) {
  static const char* const names[] = {"AtPos", "AtNeg", "AtChange"};
  return edge < 3 ? names[edge] : "";
}

const char* krv_Compare_Name(uint32_t mode) {
  static const char* const names[] = {"Equ", "NEqu", "GT", "GTEqu", "LT", "LTEqu"};
  return mode < 6 ? names[mode] : "";
}

// Each change bumps change_Count. A signal name finds or creates its callback by name.
void KrvEvent::set_Edge_Fields(krv_Cb* cb, uint32_t edge_Code) {
  edge_Mode = true;
  edge = edge_Code;
  ++change_Count;
  source = cb;
}

void KrvEvent::set_Value_Fields(krv_Cb* cb, uint32_t mode, uint32_t value) {
  edge_Mode = false;
  compare_Mode = mode;
  compare_Value = value;
  source = cb;
  ++change_Count;
}

void KrvEvent::set_Edge(KrvEventHandle& handle, uint32_t edge_Code) { set_Edge_Fields(handle.GetCb(), edge_Code); }

void KrvEvent::set_Value(KrvEventHandle& handle, uint32_t mode, uint32_t value) {
  set_Value_Fields(handle.GetCb(), mode, value);
}

void KrvEvent::set_Edge(const std::string& signal_Name, uint32_t edge_Code) {
  set_Edge_Fields(krv_Signal_Cb::Find_Or_Create(signal_Name), edge_Code);
}

void KrvEvent::set_Value(const std::string& signal_Name, uint32_t mode, uint32_t value) {
  set_Value_Fields(krv_Signal_Cb::Find_Or_Create(signal_Name), mode, value);
}

// Source, compare value and compare mode always count, while the edge code counts only when this
// event is in edge mode. wait_Trigger uses this to decide whether to keep its monitor.
bool KrvEvent::operator==(const KrvEvent& other) const {
  if (source != other.source || compare_Value != other.compare_Value || compare_Mode != other.compare_Mode)
    return false;
  return !edge_Mode || edge == other.edge;
}
