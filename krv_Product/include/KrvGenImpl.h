// The state behind a KrvGen handle: name, type, width and bounds. Each
// generator kind derives its own implementation from it.
#ifndef KRV_GEN_IMPL_H
#define KRV_GEN_IMPL_H

#include <cstdint>
#include <string>

enum krv_Gen_Type : uint32_t {
  not_Init_Type = 0,
  krv_Gen_Const = 1,
  krv_Gen_In_Range = 2,
  krv_Gen_In_Range_List = 3,
  krv_Gen_Not_In_Range_List = 4,
  krv_Gen_In_Range_Order_Type = 5,
  krv_Gen_Next_Step = 6,
  krv_Gen_Weighted = 7,
  krv_Gen_Repeat = 8,
  krv_Gen_User = 9,
};

// 2^size - 1, all 32 bits for a size of 32 and above.
constexpr uint32_t krv_Gen_Top(uint32_t size) {
  return size >= 32 ? 0xFFFFFFFFu : static_cast<uint32_t>((uint64_t{1} << size) - 1);
}

class KrvGenImpl {
 public:
  // Every value of a 32-bit range: draws are then raw 32-bit words.
  static constexpr uint64_t full_Count = uint64_t{1} << 32;

  KrvGenImpl() = default;
  KrvGenImpl(const KrvGenImpl&) = delete;
  KrvGenImpl& operator=(const KrvGenImpl&) = delete;
  virtual ~KrvGenImpl() = default;

  virtual uint32_t gen() { return 0; }
  // Bounds from a and b in either order, max cut to the width. A width over
  // 32 is reported and treated as 32; a min above the width's top is
  // reported and the generator is held at the top.
  virtual void init(uint32_t type, uint32_t size, uint32_t a, uint32_t b);
  virtual void reset() {}

  // The error block of all value generators; ends with the internal-error stop.
  void report_Error(const std::string& message) const;

  const std::string& get_Name() const { return name; }
  void set_Name(const std::string& text) { name = text; }
  uint32_t get_Type() const { return type; }
  uint32_t get_Size() const { return size; }
  void set_Size(uint32_t s) { size = s; }
  uint32_t get_Min() const { return min; }
  uint32_t get_Max() const { return max; }
  // Values in [min, max]: 1 to 2^32.
  uint64_t get_Count() const { return count; }
  bool is_Initialised() const { return !not_Initialised; }

  // min + a draw modulo count; a raw word for the full 32-bit range.
  uint32_t draw_In_Range() const;

 protected:
  std::string name;
  uint32_t type = not_Init_Type;
  uint32_t size = 32;
  uint32_t max = 0;
  uint32_t min = 0;
  uint64_t count = 1;
  bool not_Initialised = true;
};

#endif
