/*
 * The core shared by every cover. It links the cover to its record in the coverage database, which
 * holds one 16-bit counter per bin, and keeps the covered and hits totals as members. open must
 * succeed before anything counts. It registers the cover by name in the run's table and installs
 * save_All, load_All and reset_All as global hooks; these move totals between covers and records
 * and end the run's covers. count updates a counter and the totals, then calls on_Count. The
 * searches read counters straight from the record.
 */
#include "krv_Cover.h"

#include <algorithm>
#include <cstring>

#include "FieldMapper.h"
#include "KrvConfig.h"
#include "KrvCoverDb.h"
#include "KrvCoverGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvRandom.h"
#include "KrvSimTime.h"
#include "KrvUtil.h"
#include "krv_Cb.h"
#include "krv_Monitor.h"

namespace {

// Indexed by the method number kept in run-wide state; a number beyond the table gives an empty
// name.
const char* const method_Names[] = {
    "init",
    "eval_Exp",
    "cover_Percent",
    "cover_Efficiency",
    "exp_Name",
    "at_Out_Of_Range_Exp_Value",
    "max_Exp_Value",
    "min_Exp_Value",
    "is_Covered",
    "get_First_Value_That",
    "get_First_Range_That",
    "get_Range_List_That",
    "advance_Entry_Count",
};

}  // namespace

const char* krv_Cover_Method_Name(uint32_t method) {
  return method < sizeof(method_Names) / sizeof(method_Names[0]) ? method_Names[method] : "";
}

krv_Cover_Run& krv_Cover_Runs() {
  krv_Cover_Globals& g = krv_Cover_State();
  // Made on first use and kept in the global state, shared by every cover.
  if (!g.runs) g.runs = new krv_Cover_Run;
  return *g.runs;
}

krv_Cover::~krv_Cover() = default;

void krv_Cover::error(const std::string& message, bool is_Error) {
  const std::string kind = is_Error ? "Error" : "Warning";
  std::vector<std::string> lines = {
      kind + " ***: at " + class_Name + " object: ",
      std::string(34, '-') + "\n",
      "The " + std::string(is_Error ? "error" : "warning") + " is :",
      message + "\n",
      std::string("error occure at method ") + krv_Cover_Method_Name(krv_Cover_Runs().method),
      std::string(class_Name) + " parameters:",
      "name: " + name,
      "time is " + get_Sim_Time_Str()};
  // A warning is the same block without the stop.
  if (!is_Error) {
    krv_Report(KrvMsg::cover_Warning, lines);
    return;
  }
  lines.push_back("stop simulation");
  krv_Report(KrvMsg::cover, lines);
}

bool krv_Cover::check_Init() {
  if (initialised) return true;
  // The caller still gets an answer after this error block, usually 0 or nothing done.
  error("cover isn't init yet, please init it befor call it");
  return false;
}

uint16_t* krv_Cover::counters() const {
  // Null when the cover is not open, has no record, or there is no database. The address is looked
  // up on each call rather than kept.
  if (!initialised || !entry) return nullptr;
  KrvCoverDb* db = krv_Cover_State().db;
  return db ? db->get_Counters(entry) : nullptr;
}

bool krv_Cover::begin_Init(const std::string& cover_Name) {
  set_Method(method_Init);
  if (initialised) {
    // A second record or wait would count every sample twice.
    error("cover is init already, it can't be init again as " + cover_Name);
    return false;
  }
  name = cover_Name;
  return true;
}

bool krv_Cover::open(const KrvEvent& sample_Event, uint64_t bin_Count, const KrvFastList<KrvRange>& ranges,
                     bool load) {
  krv_Cover_Globals& g = krv_Cover_State();
  // Installed on every open, so once any cover opens, the global hooks reach every registered
  // cover.
  g.save_Counters = &krv_Cover::save_All;
  g.load_Counters = &krv_Cover::load_All;
  g.reset_Covers = &krv_Cover::reset_All;
  // The bin count must fit the 32-bit members; 4294967296 bins is refused.
  if (bin_Count > 0xFFFFFFFFu) {
    error("number of bins " + int_To_Str(bin_Count) + " is more than a cover can count (4294967295)");
    return false;
  }
  // Checked before the database, so a refused cover leaves the record of
  // the cover that has the name as it is.
  krv_Cover_Run& run = krv_Cover_Runs();
  if (run.covers.count(name)) {
    error("cover name " + name + " exists all ready can't create another one of this name");
    return false;
  }
  const uint32_t n = static_cast<uint32_t>(bin_Count);
  KrvCoverDb* db = KrvCoverDb::get_Instance();
  KrvCoverDbEntry* e = db->find_Entry(name.c_str());
  // A record of the same name and shape is reused with its counters. Otherwise a new record is
  // added.
  if (!e || !db->same_Shape(e, n, ranges))
    e = db->add_Record(0, name.c_str(), n, ranges, value_Names);
  else
    db->skip_Record(n, ranges, value_Names);
  if (!e || !db->get_Counters(e)) {
    error("the coverage database has no room for the record of this cover, it counts nothing");
    return false;
  }
  entry = e;
  bins = n;
  covered = hits = 0;
  stop_Noted = false;
  initialised = true;
  sample = sample_Event;
  // An event without a source adds no wait: the cover then counts only what is counted through
  // direct calls.
  if (krv_Cb* source = sample.get_Cb()) {
    KrvFunc f = static_cast<KrvFunc>(&krv_Cover::eval_Exp);
    monitor = sample.is_Edge()
                  ? source->add_Edge_Wait(sample.get_Edge(), this, f, "")
                  : source->add_Value_Wait(sample.get_Compare_Mode(), sample.get_Value(), this, f, "");
  }
  // Registered only after every check has passed, so a refused cover is absent from the table and
  // release deletes it.
  run.covers[name] = this;
  registered = true;
  level = 0;
  // load takes the totals from the record. Otherwise the record's totals, its loaded flag and
  // every counter are zeroed.
  if (load) {
    covered = db->get_Field(e, KrvCoverDb::field_Covered);
    hits = db->get_Field(e, KrvCoverDb::field_Hits);
    loaded = true;
  } else {
    db->set_Field(e, KrvCoverDb::field_Covered, 0);
    db->set_Field(e, KrvCoverDb::field_Hits, 0);
    db->set_Field(e, KrvCoverDb::field_Loaded, 0);
    // Two bytes per bin, since each counter is 16 bits.
    std::memset(db->get_Counters(e), 0, 2 * static_cast<size_t>(bins));
  }
  return true;
}

double krv_Cover::cover_Percent() {
  set_Method(method_Cover_Percent);
  if (!check_Init()) return 0.0;
  // For example, 3 covered bins out of 8 gives 37.5.
  return static_cast<double>(covered) * 100.0 / static_cast<double>(bins);
}

double krv_Cover::cover_Efficiency() {
  set_Method(method_Cover_Efficiency);
  // hits is tested before the init check, so a cover that is not open answers 4294967296.0 without
  // an error. With hits, 4 covered from 16 hits gives 25.
  if (hits == 0) return 4294967296.0;
  if (!check_Init()) return 0.0;
  return static_cast<double>(covered) * 100.0 / static_cast<double>(hits);
}

std::string krv_Cover::exp_Name() {
  set_Method(method_Exp_Name);
  // The name is returned even after the error, as begin_Init may already have set it.
  check_Init();
  return name;
}

void krv_Cover::stop_Sample() {
  if (monitor) monitor->stop();
}

void krv_Cover::resume_Sample() {
  if (monitor) monitor->resume();
}

void krv_Cover::at_Out_Of_Range_Exp_Value(uint32_t new_Action) {
  set_Method(method_At_Out_Of_Range);
  if (new_Action > cover_Ignore) {
    error("out of range action " + int_To_Str(new_Action) +
          " isn't cover_Error (0), cover_Warning (1) or cover_Ignore (2)");
    return;
  }
  action = new_Action;
}

void krv_Cover::out_Of_Range(const std::string& message) {
  if (action == cover_Ignore) return;
  // cover_Ignore stays silent; cover_Error gives the block with the stop; any other action gives
  // the warning.
  error(message, action == cover_Error);
}

void krv_Cover::count(uint32_t bin, uint32_t n) {
  uint16_t* c = counters();
  // An empty count, a bin beyond the cover, or a cover with no counters changes nothing, on_Count
  // included.
  if (!c || n == 0 || bin >= bins) return;
  const bool first_Hit = c[bin] == 0;
  // The counter never falls back to 0 once hit, so a bin is added to covered only once.
  if (first_Hit) ++covered;
  // Hits stop at 4294967295: for example, 0xFFFFFFF0 plus 0x20 gives 0xFFFFFFFF instead of
  // wrapping.
  hits = hits > 0xFFFFFFFFu - n ? 0xFFFFFFFFu : hits + n;
  // The sum is widened to 64 bits so it cannot wrap: 65530 plus 10 stays at 65535.
  c[bin] = static_cast<uint16_t>(std::min<uint64_t>(0xFFFFu, uint64_t{c[bin]} + n));
  if (c[bin] == 0xFFFFu && !stop_Noted) note_Count_Stopped(bin, false);
  on_Count(bin, n, first_Hit);
}

namespace {

// What a bin stands for: a value of a single cover, a point of a cross
// cover (item 0 varies fastest), from the record's ranges.
std::string bin_Text(const KrvFastList<KrvRange>& ranges, uint32_t bin) {
  // A single range gives its value: with the range starting at 4, bin 3 is "value 7".
  if (ranges.getSize() == 1) return "value " + int_To_Str(uint64_t{ranges[0].from} + bin);
  if (ranges.getSize() == 0) return "bin " + int_To_Str(bin);
  std::string text = "point (";
  uint64_t rest = bin;
  // The bin is read in mixed radix, item 0 first. For ranges 0..3 and 10..11, bin 5 is 0 + 5 % 4 =
  // 1, leaving 1; then 10 + 1 % 2 = 11, giving "point (1, 11)".
  for (int i = 0; i < ranges.getSize(); ++i) {
    const uint64_t size = uint64_t{ranges[i].to} - ranges[i].from + 1;
    text += (i ? ", " : "") + int_To_Str(ranges[i].from + rest % size);
    rest /= size;
  }
  return text + ")";
}

}  // namespace

void krv_Cover::note_Count_Stopped(uint32_t bin, bool in_Sum) {
  // Only the first bin to stop is noted, until open clears the flag again.
  if (stop_Noted) return;
  stop_Noted = true;
  KrvFastList<KrvRange> ranges;
  // The ranges come from the record to name the bin. Without a record they stay empty, and the
  // text falls back to "bin N".
  if (KrvCoverDb* db = krv_Cover_State().db; db && entry) db->read_Ranges(entry, ranges);
  const std::string where = in_Sum ? ", as this run's hits were added to the coverage database," : "";
  krv_Report(KrvMsg::cover_Count_Stopped,
             {"Note: cover " + name + ": the count of " + bin_Text(ranges, bin) + " has reached 65535" + where +
                  " and stops there: a bin counts no higher, and its hits beyond 65535 are not counted",
              "cover_Percent and cover_Efficiency of the cover are unaffected; other bins of this cover that "
              "reach 65535 are not noted again in this run"});
}

uint32_t krv_Cover::first_Bin(bool not_Hit, uint32_t bin, bool forward) const {
  const uint16_t* c = counters();
  // none when there are no counters, when the start lies outside the bins, or when no bin matches.
  if (!c || bin >= bins) return none;
  if (forward) {
    for (uint32_t b = bin; b < bins; ++b)
      if (matches(c, b, not_Hit)) return b;
    return none;
  }
  // A signed index lets the backward scan reach bin 0 and stop below it.
  for (int64_t b = bin; b >= 0; --b)
    if (matches(c, static_cast<uint32_t>(b), not_Hit)) return static_cast<uint32_t>(b);
  return none;
}

// Skips the bins that do not match, then takes the run of matching ones, leaving pos just past it,
// so repeated calls walk the runs in order. first and last are the run's low and high bins in
// either direction. For example, with matches at bins 0, 1 and 3 of 4, a forward walk from 0 gives
// 0..1, then 3..3, then false.
bool krv_Cover::next_Run(bool not_Hit, int64_t& pos, bool forward, uint32_t& first, uint32_t& last) const {
  const uint16_t* c = counters();
  if (!c) return false;
  const int64_t step = forward ? 1 : -1;
  auto inside = [&](int64_t p) { return p >= 0 && p < static_cast<int64_t>(bins); };
  while (inside(pos) && !matches(c, static_cast<uint32_t>(pos), not_Hit)) pos += step;
  if (!inside(pos)) return false;
  const int64_t start = pos;
  while (inside(pos) && matches(c, static_cast<uint32_t>(pos), not_Hit)) pos += step;
  const int64_t end = pos - step;
  first = static_cast<uint32_t>(std::min(start, end));
  last = static_cast<uint32_t>(std::max(start, end));
  return true;
}

uint32_t krv_Cover::rand_Not_Hit_Bin() const {
  const uint16_t* c = counters();
  if (!c) return none;
  // The search starts at a random bin and wraps around, so it finds a not-hit bin at or after r
  // before any below it.
  const uint32_t r = get_Rand_In_Range(0, bins - 1);
  for (uint32_t b = r; b < bins; ++b)
    if (c[b] == 0) return b;
  for (uint32_t b = 0; b < r; ++b)
    if (c[b] == 0) return b;
  return none;
}

// A bin whose counter is at most the level, searched from a random bin; when
// none is, the level rises to the least counter (at once, rather than one
// step and one more scan at a time) and the search is drawn again.
uint32_t krv_Cover::least_Hit_Bin() {
  const uint16_t* c = counters();
  if (!c) return none;
  // The loop ends: once level is raised to the least counter, the next pass meets a bin at or
  // below it. With level 0 and counters 3, 5, 3, the level rises to 3 and a bin holding 3 is
  // returned.
  for (;;) {
    const uint32_t r = get_Rand_In_Range(0, bins - 1);
    uint32_t least = 0xFFFFFFFFu;
    for (uint32_t b = r; b < bins; ++b) {
      if (c[b] <= level) return b;
      least = std::min<uint32_t>(least, c[b]);
    }
    for (uint32_t b = 0; b < r; ++b) {
      if (c[b] <= level) return b;
      least = std::min<uint32_t>(least, c[b]);
    }
    level = least;
  }
}

void krv_Cover::name_Values(uint32_t field, uint32_t lo, uint32_t size, const KrvFastList<std::string>& names,
                            const std::string& field_Name, FieldMapper* map, const char* warning) {
  // A null map stands for the shared mapper.
  if (!map) map = FieldMapper::get_Shared();
  if (!field_Name.empty()) map->set_Field_Name(name, static_cast<int32_t>(field), field_Name);
  const uint32_t given = static_cast<uint32_t>(names.getSize());
  // A count that differs from size only warns; the overlap is still named. With size 4 and 2
  // names, values lo and lo+1 are named.
  if (given != size) krv_Report(KrvMsg::cover_Value_Names, {warning});
  for (uint32_t i = 0; i < std::min(given, size); ++i)
    map->set_Value_Name(name, static_cast<int32_t>(field), static_cast<int32_t>(lo + i), names[i]);
}

// Marks the cover detached and kills its wait. A registered cover stays in the table, so save_All
// still reaches it, until reset_All deletes it.
void krv_Cover::release(krv_Cover* cover) {
  if (!cover) return;
  cover->attached = false;
  if (cover->monitor) cover->monitor->kill();
  cover->monitor = nullptr;
  if (!cover->registered) delete cover;
}

// An attached cover outlives the reset for its handle, cleared to the state before open: with no
// entry its counters are null, and later calls report it as not init.
void krv_Cover::orphan() {
  initialised = loaded = registered = stop_Noted = false;
  entry = nullptr;
  monitor = nullptr;  // the waits go with the scheduler
  bins = covered = hits = level = 0;
}

krv_Cover* krv_Cover::find(const std::string& cover_Name) {
  auto& covers = krv_Cover_Runs().covers;
  auto it = covers.find(cover_Name);
  return it == covers.end() ? nullptr : it->second;
}

// Copies each registered cover's totals and loaded flag into its record; the counters are already
// kept there.
void krv_Cover::save_All() {
  KrvCoverDb* db = krv_Cover_State().db;
  if (!db) return;
  for (auto& [cover_Name, c] : krv_Cover_Runs().covers) {
    db->set_Field(c->entry, KrvCoverDb::field_Covered, c->covered);
    db->set_Field(c->entry, KrvCoverDb::field_Hits, c->hits);
    db->set_Field(c->entry, KrvCoverDb::field_Loaded, c->loaded ? 1 : 0);
  }
}

// Takes each registered cover's totals from its record and marks the cover as loaded.
void krv_Cover::load_All() {
  KrvCoverDb* db = krv_Cover_State().db;
  if (!db) return;
  for (auto& [cover_Name, c] : krv_Cover_Runs().covers) {
    c->covered = db->get_Field(c->entry, KrvCoverDb::field_Covered);
    c->hits = db->get_Field(c->entry, KrvCoverDb::field_Hits);
    c->loaded = true;
  }
}

// Attached covers are orphaned, since a handle still owns them; released ones are deleted. The
// table is then emptied, so names can be used again.
void krv_Cover::reset_All() {
  auto& covers = krv_Cover_Runs().covers;
  for (auto& [cover_Name, c] : covers) {
    if (c->attached)
      c->orphan();
    else
      delete c;
  }
  covers.clear();
}
