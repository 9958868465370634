// The registry of one value type: every keyword class whose lines build a T
// stores it here, under the entry name or name + "." + index.
#ifndef EXT_TYPED_ENTRY_H
#define EXT_TYPED_ENTRY_H

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "KrvUtil.h"
#include "ext_Entry.h"
#include "krv_Ext_Entry_Manager.h"

constexpr uint32_t ext_No_Index = 0xFFFFFFFFu;

inline std::string ext_Entry_Key(const std::string& name, uint32_t index) {
  return index == ext_No_Index ? name : name + "." + int_To_Str(index);
}

template <class T>
class ext_Typed_Entry : public ext_Entry {
 public:
  using Map = std::map<std::string, T>;

  ext_Typed_Entry() { get_Map(); }
  virtual ~ext_Typed_Entry() = default;

  bool Is_Exist(const std::string& name, uint32_t index = ext_No_Index) {
    Map& map = *get_Map();
    last = map.find(ext_Entry_Key(name, index));
    return last != map.end();
  }

  // The value Is_Exist found; valid until its key is replaced or the run reset.
  const T& Last() const { return last->second; }

  // The indexed entry, else the entry without index; a miss is reported and
  // gives T's default value.
  T Get(const std::string& name, uint32_t index = ext_No_Index) {
    if (index != ext_No_Index && Is_Exist(name, index)) return last->second;
    if (Is_Exist(name)) return last->second;
    error("Error ***: entry " + name + " does not exist at ");
    return T{};
  }

  // A later entry of the same key replaces the earlier one silently; a
  // replaced object stays allocated, since users may still hold it.
  void Add(const std::string& name, T value) {
    Map& map = *get_Map();
    auto it = map.find(name);
    if (it != map.end()) {
      if constexpr (std::is_pointer_v<T>) retired().push_back(it->second);
      map.erase(it);
    }
    map.emplace(name, value);
  }

  static Map* get_Map() {
    static Map* map = nullptr;
    if (!map) {
      map = new Map;
      krv_Ext_Entry_Manager::add_Reset_Hook(&clear_Map);
    }
    return map;
  }

  // Whether the exact key exists, for registries reached without an object.
  static bool has_Key(const std::string& name, uint32_t index = ext_No_Index) {
    return get_Map()->count(ext_Entry_Key(name, index)) != 0;
  }

 private:
  static std::vector<T>& retired() {
    static std::vector<T> values;
    return values;
  }

  // The end of a run: what the registry owns is freed.
  static void clear_Map() {
    Map& map = *get_Map();
    if constexpr (std::is_pointer_v<T>) {
      static_assert(sizeof(std::remove_pointer_t<T>) > 0, "a registry frees only complete types");
      // Every value was made by a keyword class as exactly this type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
      for (auto& [key, value] : map) delete value;
      for (T value : retired()) delete value;
#pragma GCC diagnostic pop
    }
    retired().clear();
    map.clear();
  }

  typename Map::iterator last;
};

#endif
