// The Brix fields whose values are computed at generation time from the
// parameter block, the current test picture or the simulation time.
#ifndef BRIX_COMPUTED_FIELDS_H
#define BRIX_COMPUTED_FIELDS_H

#include <cstdint>

#include "KrvField.h"

class BrixGenParams;

// The simulation time of the step in which the packet is generated.
class BrixTimeStampField : public KrvField {
 public:
  void GenValue(void* user_Arg) override;
};

// 4, or the NumberOfObjects source's generator outside the simple-header mode.
class BrixNumberOfObjectsField : public KrvField {
 public:
  void GenValue(void* user_Arg) override;

 private:
  BrixGenParams* params = nullptr;
};

// Base of the fields computed for one object: the block and the object
// index are copied from the user argument at each generation; a null
// argument leaves the field unchanged.
class BrixObjectField : public KrvField {
 protected:
  bool take_Arg(void* user_Arg);

  BrixGenParams* params = nullptr;
  uint32_t object_Index = 0;
};

// Object size in bytes; also sets the ObjectSize source for later fields.
class BrixObjectSizeField : public BrixObjectField {
 public:
  void GenValue(void* user_Arg) override;

 private:
  uint32_t video_Size();
};

// Object offset in bytes from the packet's first byte.
class BrixObjectOffsetField : public BrixObjectField {
 public:
  static constexpr uint32_t data_Offset = 88;  // container and data headers
  void GenValue(void* user_Arg) override;
};

// size x 8 bits, empty for size 0.
class BrixAudioDataField : public BrixObjectField {
 public:
  void GenValue(void* user_Arg) override;
};

// The picture (progressive: object 2) or its odd and even fields
// (interlaced: objects 2 and 3), packed with the bit depth per pixel.
class BrixVideoDataField : public BrixObjectField {
 public:
  void GenValue(void* user_Arg) override;
};

// N_BRIX_FRAMES_INTERLACED (out form, 1 when missing), after reading
// N_BRIX_FRAMES_PROGRESSIVE the same way.
uint32_t brix_Interlaced_Value();

#endif
