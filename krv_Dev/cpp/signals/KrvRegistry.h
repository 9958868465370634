// Named objects of one run: signal records, stub wires, HDL memories and the
// per-signal event sources. Entries are never removed.
#ifndef KRV_REGISTRY_H
#define KRV_REGISTRY_H

#include <map>
#include <string>
#include <vector>

class KrvSigImpl;
class krv_Wire;
class KrvHdlMemImpl;
class krv_Signal_Cb;
class krv_Cb;

// The registry owns what it holds; it is deleted only when a test suite
// resets the framework between runs.
class KrvRegistry {
 public:
  // Registers the deletion of the run's registry with the core's resets.
  KrvRegistry();
  KrvRegistry(const KrvRegistry&) = delete;
  KrvRegistry& operator=(const KrvRegistry&) = delete;
  ~KrvRegistry();

  std::map<std::string, KrvSigImpl*> signals;
  std::map<std::string, krv_Wire*> wires;
  std::map<std::string, KrvHdlMemImpl*> memories;
  std::map<std::string, krv_Signal_Cb*> signal_Cbs;
  // Event sources the name map does not hold: user events' sources and a
  // signal's further sources.
  std::vector<krv_Cb*> other_Cbs;
};

#endif
