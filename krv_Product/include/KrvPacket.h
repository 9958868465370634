// A packet: a field that holds an ordered list of fields (plain fields or
// nested packets). Registration order defines the packet's value (field 0
// in the lowest bits), printing, comparison and bit streams. Only physical
// fields take part in value, size and comparison. A packet never creates or
// deletes its fields; it owns its two stream iterators.
#ifndef KRV_PACKET_H
#define KRV_PACKET_H

#include <cstdint>
#include <iosfwd>
#include <string>

#include "KrvFastList.h"
#include "KrvField.h"
#include "KrvPacketIter.h"

class KrvBasePacketGenerator;
class KrvProc;

enum KrvPacketStatus : uint32_t { krvBad = 0, krvMaybe = 1, krvGood = 2 };
enum KrvPacketSource : uint32_t { krvSender = 0, krvCollector = 1 };

class KrvPacket : public KrvField {
 public:
  KrvPacket();
  // Fields point into their packet: a copy would share them.
  KrvPacket(const KrvPacket&) = delete;
  ~KrvPacket() override;

  bool IsPacket() const override { return true; }
  // The concatenation of the physical fields.
  KrvBitVec& GetValue() override { return Flatten(GetFieldCount()); }
  // Sum of the physical fields' own widths (a nested packet counts with the
  // width given in set_Field).
  uint32_t GetSize() const override;
  bool refresh_Value() override;
  bool refresh_Values() { return refresh_Value(); }
  void refresh() { refresh_Value(); }
  void CollectData(KrvPacketIter& it) override;
  void Next(KrvPacketIter& it) override;

  // generator := gen, then every physical field generates with its record's
  // user argument.
  virtual void Generate(KrvBasePacketGenerator* gen);
  virtual void pre_Generate() {}
  virtual void post_Bind() {}
  virtual void post_Generate() {}

  void AddField(KrvField* f);
  uint32_t GetFieldCount() const { return static_cast<uint32_t>(fields.getSize()); }
  // Field i; a bad index is reported and gives field 0.
  KrvField& operator[](uint32_t i) { return GetField(i); }
  KrvField& GetField(uint32_t i);
  // By the generator's record name, in this packet's own list; field 0 when
  // there is no such name or no generator.
  KrvField& GetField(const std::string& name);
  // Leaves of physical fields, nested packets searched in place; field 0 and
  // found false when none has the name.
  KrvField& GetField(const std::string& name, bool& found);
  // The name the generator holds for f; "" without generator.
  std::string GetFieldName(const KrvField* f) const;

  // Physical fields with list index below n, field 0 lowest; the buffer is
  // overwritten by each call.
  KrvBitVec& Flatten(uint32_t n);

  bool operator==(const KrvPacket& other);
  bool operator!=(const KrvPacket& other) { return !(*this == other); }
  KrvPacket& operator=(const KrvPacket& other);

  std::ostream& Print(std::ostream& os, uint32_t level);
  static void PrintDiff(KrvPacket& a, KrvPacket& b);

  // Frees the stream iterators and returns the packet to its generator's pool.
  void Release();

  std::string GetName() const { return name; }
  void Set(uint32_t status_Value, uint32_t source_Value, const std::string& name_Text);
  uint32_t GetStatus() const { return status; }
  uint32_t GetSource() const { return source; }
  KrvBasePacketGenerator* GetGenerator() const { return generator; }
  void SetGenerator(KrvBasePacketGenerator* gen) { generator = gen; }
  KrvBitVec& GetTimeStamp() { return time_Stamp; }
  bool IsMatched() const { return matched; }
  void SetMatched(bool value) { matched = value; }
  bool IsTimeOutArmed() const { return time_Out_Armed; }
  void SetTimeOut(bool armed, KrvProc* proc) {
    time_Out_Armed = armed;
    time_Out_Proc = proc;
  }
  KrvProc* GetTimeOutProc() const { return time_Out_Proc; }

  // Bit streams.
  KrvPacketIter* StartCollection(bool dir);
  KrvPacketIter* StartIteration(bool dir);
  KrvPacketIter* CollectData(const KrvBitVec& data, uint32_t bits);
  KrvPacketIter* CollectData(uint32_t value, uint32_t bits);
  // Start, one chunk of the data's width, and the cached values when stored.
  KrvPacketIter* CollectAll(const KrvBitVec& data, bool dir);
  KrvPacketIter* Next(uint32_t bits);
  KrvPacketIter* GetCollectIter() const { return collect_Iter; }
  KrvPacketIter* GetIterationIter() const { return iteration_Iter; }

  // When set, generated packets and packets collected in one call cache
  // each field's value as 64 bits.
  static void set_Store_Values(bool value);
  static bool get_Store_Values();

  // The packet's error block, then the stop path.
  void error(const std::string& msg) const;

 private:
  KrvField& field_At(uint32_t i);
  static KrvPacketIter* start_Iter(KrvPacketIter*& it, KrvPacket* root, bool dir);

  KrvBasePacketGenerator* generator = nullptr;
  KrvPacketIter* collect_Iter = nullptr;
  KrvPacketIter* iteration_Iter = nullptr;
  KrvBitVec time_Stamp{0, 64};
  KrvBitVec concat{0, 0};
  uint32_t status = krvGood;
  uint32_t source = krvSender;
  KrvFastList<KrvField*> fields;
  std::string name;
  bool matched = false;
  bool time_Out_Armed = false;
  KrvProc* time_Out_Proc = nullptr;
};

std::ostream& operator<<(std::ostream& os, KrvPacket& p);

#endif
