// The generation record of one packet field: its name and how the field
// gets its value (the generation kind and that kind's parameters). A packet
// generator holds one record per field, at the field's index.
#ifndef KRV_FIELD_INFO_H
#define KRV_FIELD_INFO_H

#include <cstdint>
#include <memory>
#include <string>

#include "KrvBitVec.h"
#include "KrvCrc.h"
#include "KrvGen.h"

class KrvBasePacketGenerator;
class KrvCoverCross;
class KrvCoverCrossPoint;
class KrvCoverSingle;

enum KrvFieldGenKind : uint32_t {
  krv_By_Random = 0,
  krv_By_Generator = 1,
  krv_By_Const = 2,
  krv_By_Cover = 3,
  krv_By_Cross_Cover = 4,
  krv_By_Cross_Cover_Item = 5,
  krv_By_Crc = 6,
  krv_By_Field = 7,
  krv_By_Parity = 8,
  krv_By_Field_Parity = 9,
  krv_By_User = 10,
  krv_By_Nested_Generator = 11,
};

// Kind 7 modes: the other field's value, a value below it, a value above it.
enum KrvFieldMode : uint32_t { krv_Field_Copy = 0, krv_Field_Below = 1, krv_Field_Above = 2 };

class KrvFieldInfo {
 public:
  static constexpr uint32_t no_Index = 0xFFFFFFFF;

  explicit KrvFieldInfo(uint32_t i = 0) : index(i) {}
  KrvFieldInfo(const KrvFieldInfo&) = delete;
  KrvFieldInfo& operator=(const KrvFieldInfo&) = delete;
  // Frees what the record's setters made: the CRC engine and a range generator.
  virtual ~KrvFieldInfo();

  std::string name;
  uint32_t index;
  KrvGen* value_Gen = nullptr;  // kind 1
  uint32_t kind = krv_By_Random;
  uint32_t fill = 0;                             // kind 1: fill the whole width
  KrvBitVec constant;                            // kind 2
  uint32_t mode = krv_Field_Copy;                // kind 7
  uint32_t other_Field = no_Index;               // kind 7
  KrvCoverSingle* cover = nullptr;               // kind 3
  KrvCoverCross* cross_Cover = nullptr;          // kind 4
  KrvCoverCrossPoint* cross_Point = nullptr;     // kind 5
  uint32_t item = no_Index;                      // kind 5: the item of the cross point
  std::unique_ptr<KrvCrc> crc;                   // kind 6
  uint32_t crc_Field = no_Index;                 // kind 6: the field the CRC runs over
  uint32_t parity_Field = no_Index;              // kind 9
  KrvBasePacketGenerator* nested_Gen = nullptr;  // kind 11
  void* user_Arg = nullptr;                      // handed to the field's GenValue on every generation

  // A range generator made for this record by SetByRange (value_Gen points to it).
  std::unique_ptr<KrvGen> owned_Gen;
};

#endif
