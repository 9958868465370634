// The implementation behind the coverage handles: the bins of one cover in
// the coverage database, its sampling wait, its counts and the searches over
// its bins. Every cover of the run is in one map by name, which the end of
// the run walks to save and reload the counts.
#ifndef KRV_COVER_H
#define KRV_COVER_H

#include <cstdint>
#include <map>
#include <string>

#include "KrvBase.h"
#include "KrvCoverDefs.h"
#include "KrvEvent.h"
#include "KrvFastList.h"
#include "KrvFieldValNames.h"
#include "KrvRange.h"

class FieldMapper;
class krv_Monitor;
struct KrvCoverDbEntry;

// The operation whose errors a cover reports, by number.
enum krv_Cover_Method : uint32_t {
  method_Init = 0,
  method_Eval_Exp = 1,
  method_Cover_Percent = 2,
  method_Cover_Efficiency = 3,
  method_Exp_Name = 4,
  method_At_Out_Of_Range = 5,
  method_Max_Exp_Value = 6,
  method_Min_Exp_Value = 7,
  method_Is_Covered = 8,
  method_Get_First_Value = 9,
  method_Get_First_Range = 10,
  method_Get_Range_List = 11,
  method_Advance_Entry_Count = 12,
};
const char* krv_Cover_Method_Name(uint32_t method);

class krv_Cover;

// The covers' global state, in one place: the cover-name map, the method
// being reported and the result objects shared by every cover.
struct krv_Cover_Run {
  std::map<std::string, krv_Cover*> covers;
  uint32_t method = method_Init;
  KrvFastList<uint32_t> point;
  KrvFastList<KrvRange> range_List;
  KrvCoverCrossRange cross_Range;
  KrvFastList<KrvCoverCrossRange> cross_Range_List;
};
krv_Cover_Run& krv_Cover_Runs();

class krv_Cover : public KrvBase {
 public:
  static constexpr uint32_t none = 0xFFFFFFFFu;

  explicit krv_Cover(const char* class_Name) : class_Name(class_Name) {}
  krv_Cover(const krv_Cover&) = delete;
  krv_Cover& operator=(const krv_Cover&) = delete;
  virtual ~krv_Cover();

  // Takes one sample; called by the sampling wait.
  virtual void eval_Exp() = 0;

  // The cover's error (or warning) block; an error takes the stop path.
  void error(const std::string& message, bool is_Error = true);
  static void set_Method(uint32_t method) { krv_Cover_Runs().method = method; }

  double cover_Percent();
  double cover_Efficiency();
  std::string exp_Name();
  void stop_Sample();
  void resume_Sample();
  void at_Out_Of_Range_Exp_Value(uint32_t action);

  // The handle is gone: an initialised cover stays in the run without
  // sampling, any other one is deleted.
  static void release(krv_Cover* cover);

  // End of the run: every cover's counts into its record, and back.
  static void save_All();
  static void load_All();
  // A new run in the same process (the database is about to go): covers
  // without a handle are deleted, the others are not initialised any more.
  static void reset_All();
  static krv_Cover* find(const std::string& name);

  const std::string& get_Name() const { return name; }
  const char* get_Class_Name() const { return class_Name; }
  uint32_t get_Bins() const { return bins; }
  uint32_t get_Covered() const { return covered; }
  uint32_t get_Hits() const { return hits; }
  uint32_t get_Level() const { return level; }
  uint32_t get_Action() const { return action; }
  bool is_Initialised() const { return initialised; }
  bool is_Loaded() const { return loaded; }
  krv_Monitor* get_Monitor() const { return monitor; }
  KrvCoverDbEntry* get_Entry() const { return entry; }
  // The counters in the database pool; fetched anew on each use because the
  // pool's mapping moves when it grows. Null when not initialised.
  uint16_t* counters() const;
  // A bin's counter is at 65535 and counts no more: a note, once per cover a
  // run, naming the bin. in_Sum: it got there as the run's hits were added
  // to the database's sum at the end of the run.
  void note_Count_Stopped(uint32_t bin, bool in_Sum);

 protected:
  // Method "init", the name stored; false after a report for a second init.
  bool begin_Init(const std::string& cover_Name);
  // Name check, database record, sampling wait and counts; false after a
  // report, leaving the cover not initialised.
  bool open(const KrvEvent& sample_Event, uint64_t bin_Count, const KrvFastList<KrvRange>& ranges, bool load);
  // Reports "cover isn't init yet" unless initialised.
  bool check_Init();
  void out_Of_Range(const std::string& message);
  // Counts the bin n times; a counter stays at 65535 once there, and the
  // first to get there is noted (note_Count_Stopped).
  void count(uint32_t bin, uint32_t n);
  virtual void on_Count(uint32_t /*bin*/, uint32_t /*n*/, bool /*first_Hit*/) {}
  virtual void orphan();
  bool matches(const uint16_t* c, uint32_t bin, bool not_Hit) const { return (c[bin] == 0) == not_Hit; }

  // Searches over the bins; none when nothing matches.
  uint32_t first_Bin(bool not_Hit, uint32_t bin, bool forward) const;
  // The next run of matching bins from pos in the direction asked; pos moves past it.
  bool next_Run(bool not_Hit, int64_t& pos, bool forward, uint32_t& first, uint32_t& last) const;
  uint32_t rand_Not_Hit_Bin() const;
  uint32_t least_Hit_Bin();
  // Value names of one field, checked against the bins; the map's structure is the cover's name.
  void name_Values(uint32_t field, uint32_t lo, uint32_t size, const KrvFastList<std::string>& names,
                   const std::string& field_Name, FieldMapper* map, const char* warning);

  std::string name;
  const char* class_Name;
  uint32_t level = 0;
  uint32_t bins = 0;
  uint32_t covered = 0;
  uint32_t hits = 0;
  bool initialised = false;
  bool loaded = false;
  KrvEvent sample;
  krv_Monitor* monitor = nullptr;
  uint32_t action = cover_Error;
  KrvCoverDbEntry* entry = nullptr;
  KrvFastList<KrvFieldValNames> value_Names;
  bool attached = true;     // the handle exists
  bool registered = false;  // in the cover-name map
  bool stop_Noted = false;  // a bin of this run reached 65535 and was said
};

#endif
