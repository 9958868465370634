// Named objects of one run: signal records, stub wires, HDL memories and the
// per-signal event sources. Entries are never removed.
#ifndef KRV_REGISTRY_H
#define KRV_REGISTRY_H

#include <map>
#include <string>

class KrvSigImpl;
class krv_Wire;
class KrvHdlMemImpl;
class krv_Signal_Cb;

class KrvRegistry {
 public:
  std::map<std::string, KrvSigImpl*> signals;
  std::map<std::string, krv_Wire*> wires;
  std::map<std::string, KrvHdlMemImpl*> memories;
  std::map<std::string, krv_Signal_Cb*> signal_Cbs;
};

#endif
