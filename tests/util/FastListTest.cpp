// The framework's list and object pool: window growth, order, removals,
// error blocks, element lifetimes.
#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KrvCoreGlobals.h"
#include "KrvFastList.h"
#include "KrvTestSim.h"

namespace {

// Counts its lives; any assignment, a second destruction or a read of a
// destroyed object fails the test.
struct Tracked {
  // The constructor and destructor write these marks; mark is volatile so the destructor's write
  // is kept for later checks to see.
  static constexpr uint32_t alive_Mark = 0x600DF00D;
  static constexpr uint32_t dead_Mark = 0xDEADDEAD;
  static int built;
  static int destroyed;

  int value = -1;
  volatile uint32_t mark = alive_Mark;

  Tracked() { ++built; }
  explicit Tracked(int v) : value(v) { ++built; }
  // The copy and move constructors check that their source is still alive, so a list that reads an
  // element after destroying it fails the test.
  Tracked(const Tracked& other) : value(other.value) {
    check_Alive(other);
    ++built;
  }
  Tracked(Tracked&& other) noexcept : value(other.value) {
    check_Alive(other);
    ++built;
  }
  // The list must build elements in place rather than assign over old slots, so any assignment
  // fails.
  Tracked& operator=(const Tracked&) {
    ADD_FAILURE() << "copy assignment of an element";
    return *this;
  }
  Tracked& operator=(Tracked&&) noexcept {
    ADD_FAILURE() << "move assignment of an element";
    return *this;
  }
  ~Tracked() {
    if (mark != alive_Mark) ADD_FAILURE() << "element destroyed twice or never built";
    mark = dead_Mark;
    ++destroyed;
  }

  static void check_Alive(const Tracked& t) {
    if (t.mark != alive_Mark) ADD_FAILURE() << "element read after its destruction";
  }
  static void reset() { built = destroyed = 0; }
  // live counts the objects built and not yet destroyed.
  static int live() { return built - destroyed; }
};
int Tracked::built = 0;
int Tracked::destroyed = 0;

// A value range whose default is the "no range" value.
struct Range {
  uint32_t from = 0xFFFFFFFF;
  uint32_t to = 0xFFFFFFFF;
};

// In every expected case tail equals head plus the element count plus one, so an empty window at
// head 20 has tail 21.
struct Window {
  uint32_t capacity;
  int32_t head;
  int32_t tail;
};

template <class T>
Window window_Of(const KrvFastList<T>& list) {
  return {list.getCapacity(), list.getHead(), list.getTail()};
}

void expect_Window(const Window& got, const Window& want) {
  EXPECT_EQ(got.capacity, want.capacity);
  EXPECT_EQ(got.head, want.head);
  EXPECT_EQ(got.tail, want.tail);
}

std::vector<int> values_Of(const KrvFastList<int>& list) {
  std::vector<int> out;
  for (int i = 0; i < list.getSize(); ++i) out.push_back(list[i]);
  return out;
}

std::vector<int> values_Of(const KrvFastList<Tracked>& list) {
  std::vector<int> out;
  for (int i = 0; i < list.getSize(); ++i) out.push_back(list[i].value);
  return out;
}

std::vector<int> run(int from, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(from + i);
  return out;
}

void fill(KrvFastList<int>& list, int from, int n) {
  for (int i = 0; i < n; ++i) list.pushBack(from + i);
}

class FastListTest : public KrvSimTest {
 protected:
  // The text the list writes to both the log and the console, followed by the stop path.
  static std::string block(const std::string& message) {
    return "Error ***: at KrvFastList object\nthe error is:\n" + message + "\nMaking stop simulation\n" +
           stop_Path_Text();
  }
};

TEST(FastList, NewListIsEmptyInTheMiddleOfFortySlots) {
  KrvFastList<int> list;
  EXPECT_EQ(list.getSize(), 0);
  expect_Window(window_Of(list), {40, 20, 21});
}

TEST(FastList, AppendsDoubleWhenTheTailReachesTheLastSlot) {
  struct Case {
    int appends;
    Window window;
  };
  // The array doubles on the append that would bring the tail to the last slot: 17 appends leave
  // tail 38, and the 18th would reach 39 of 40, so the capacity becomes 80 with the head kept at
  // 20; the 58th append in 80 slots does the same.
  const Case cases[] = {
      {17, {40, 20, 38}},
      {18, {80, 20, 39}},  // tail at 39 with 18 elements: doubles
      {57, {80, 20, 78}},
      {58, {160, 20, 79}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appends);
    KrvFastList<int> list;
    fill(list, 100, c.appends);
    expect_Window(window_Of(list), c.window);
    EXPECT_EQ(values_Of(list), run(100, c.appends));
  }
}

TEST(FastList, FewElementsAtTheEndMoveToIndexFourInsteadOfDoubling) {
  // 17 appends, some taken off the front, then the append that reaches slot 39.
  struct Case {
    int front_Pops;
    Window window;
  };
  // After 17 appends and k pops, the next append makes 18 - k elements; at 13, which is 40 / 3,
  // the array doubles, while at 12 or fewer the elements move down to head 3 with the first one at
  // index 4.
  const Case cases[] = {
      {5, {80, 25, 39}},  // 13 elements = 40 / 3: doubles
      {6, {40, 3, 16}},   // 12 elements: moved down
      {17, {40, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.front_Pops);
    KrvFastList<int> list;
    fill(list, 0, 17);
    for (int i = 0; i < c.front_Pops; ++i) EXPECT_EQ(list.popFront(), i);
    list.pushBack(17);
    expect_Window(window_Of(list), c.window);
    EXPECT_EQ(values_Of(list), run(c.front_Pops, 18 - c.front_Pops));
  }
}

TEST(FastList, QueueOfAtMostTwelveStaysAtFortySlots) {
  KrvFastList<int> list;
  fill(list, 0, 11);
  int next_In = 11;
  int moves = 0;
  for (int round = 0; round < 1000; ++round) {
    int32_t head = list.getHead();
    list.pushBack(next_In++);
    // A head lower than before the append marks a move down; more than ten such moves in 1000
    // rounds show that the list keeps reusing its 40 slots.
    if (list.getHead() < head) ++moves;
    ASSERT_EQ(list.popFront(), next_In - 12);
    ASSERT_EQ(list.getCapacity(), 40u);
  }
  EXPECT_GT(moves, 10);
  EXPECT_EQ(values_Of(list), run(next_In - 11, 11));
}

TEST(FastList, RemovesFromBothEndsAndIndexesInOrder) {
  KrvFastList<int> list;
  fill(list, 1, 30);
  EXPECT_EQ(list.popBack(), 30);
  EXPECT_EQ(list.popFront(), 1);
  EXPECT_EQ(list.popFront(), 2);
  EXPECT_EQ(list.popBack(), 29);
  EXPECT_EQ(list.getSize(), 26);
  // After the four pops, index 0 holds 3 and index 25 holds 28 until they are overwritten.
  list[0] = -3;
  list[25] = -28;
  EXPECT_EQ(list.popFront(), -3);
  EXPECT_EQ(list.popBack(), -28);
  EXPECT_EQ(values_Of(list), run(4, 24));
}

TEST(FastList, AppendingAnElementOfTheSameListAcrossGrowth) {
  // The element is read before the array moves or is replaced.
  Tracked::reset();
  {
    KrvFastList<Tracked> doubling;
    for (int i = 0; i < 17; ++i) doubling.pushBack(Tracked(i));
    // doubling[3] refers into the list, and this append doubles the array, yet index 17 still
    // receives 3.
    doubling.pushBack(doubling[3]);
    EXPECT_EQ(doubling.getCapacity(), 80u);
    EXPECT_EQ(doubling[17].value, 3);

    KrvFastList<Tracked> moving;
    for (int i = 0; i < 17; ++i) moving.pushBack(Tracked(i));
    for (int i = 0; i < 10; ++i) moving.popFront();
    // Seven elements are left, so the append moves them down to head 3; the element moved from
    // still reads 16 because Tracked's move copies its int.
    moving.pushBack(std::move(moving[6]));
    EXPECT_EQ(moving.getHead(), 3);
    EXPECT_EQ(values_Of(moving), std::vector<int>({10, 11, 12, 13, 14, 15, 16, 16}));
  }
  EXPECT_EQ(Tracked::live(), 0);
}

TEST(FastList, ClearKeepsTheArrayAndCentresTheWindow) {
  KrvFastList<int> list;
  fill(list, 0, 18);
  // 18 appends give 80 slots; clear keeps the array and centres the window at head 40, so one
  // append gives tail 42.
  list.clear().pushBack(7);
  expect_Window(window_Of(list), {80, 40, 42});
  EXPECT_EQ(values_Of(list), std::vector<int>({7}));
}

TEST(FastList, AssignmentCopiesElementsIntoItsOwnArray) {
  KrvFastList<int> source;
  fill(source, 1, 3);
  KrvFastList<int> target;
  fill(target, 50, 18);
  // The target keeps its 80-slot array and centres the three copied elements, head 40 and tail 44;
  // assigning the list to itself leaves its values unchanged.
  target = source;
  EXPECT_EQ(values_Of(target), std::vector<int>({1, 2, 3}));
  expect_Window(window_Of(target), {80, 40, 44});

  target = target;
  EXPECT_EQ(values_Of(target), std::vector<int>({1, 2, 3}));

  // A copy-constructed list owns its elements, so writing copy[0] leaves source unchanged.
  KrvFastList<int> copy(source);
  copy[0] = 9;
  EXPECT_EQ(values_Of(copy), std::vector<int>({9, 2, 3}));
  EXPECT_EQ(values_Of(source), std::vector<int>({1, 2, 3}));
}

TEST(FastList, ResizeSetsTheWindowAndKeepsWhatItIsAskedTo) {
  struct Case {
    int filled;  // elements 1, 2, ... before the resize
    uint32_t n;
    bool keep;
    Window window;
    std::vector<int> values;
  };
  // Without keep, 36 fills 40 slots from head 1 to tail 38, 37 doubles to 80, and 100 takes 104;
  // with keep, 37 and 50 grow to n + 4. New slots hold 0, and without keep old values are cleared
  // too.
  const Case cases[] = {
      {0, 36, false, {40, 1, 38}, std::vector<int>(36, 0)},
      {0, 37, false, {80, 21, 59}, std::vector<int>(37, 0)},
      {0, 100, false, {104, 1, 102}, std::vector<int>(100, 0)},
      {5, 2, false, {40, 18, 21}, {0, 0}},
      {5, 8, false, {40, 15, 24}, std::vector<int>(8, 0)},  // over old slots: no stale values
      {5, 3, true, {40, 18, 22}, {1, 2, 3}},
      {5, 8, true, {40, 15, 24}, {1, 2, 3, 4, 5, 0, 0, 0}},
      {5,
       36,
       true,
       {40, 1, 38},
       [] {
         auto v = run(1, 5);
         v.resize(36, 0);
         return v;
       }()},
      {5,
       37,
       true,
       {41, 1, 39},
       [] {
         auto v = run(1, 5);
         v.resize(37, 0);
         return v;
       }()},
      {5,
       50,
       true,
       {54, 1, 52},
       [] {
         auto v = run(1, 5);
         v.resize(50, 0);
         return v;
       }()},
      {5, 0, true, {40, 19, 20}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.filled) + " resized to " + std::to_string(c.n) + (c.keep ? " keep" : ""));
    KrvFastList<int> list;
    fill(list, 1, c.filled);
    list.resize(c.n, c.keep);
    EXPECT_EQ(list.getSize(), static_cast<int>(c.n));
    expect_Window(window_Of(list), c.window);
    EXPECT_EQ(values_Of(list), c.values);
    // The window stays usable at both ends.
    list.pushBack(-1);
    EXPECT_EQ(list.popBack(), -1);
  }
}

TEST(FastList, ResizeToTheCurrentCountChangesNothing) {
  for (bool keep : {false, true}) {
    KrvFastList<int> list;
    fill(list, 1, 5);
    // Resizing to the same count must neither move element 0 nor change the window.
    const int* first = &list[0];
    list.resize(5, keep);
    EXPECT_EQ(&list[0], first);
    expect_Window(window_Of(list), {40, 20, 26});
    EXPECT_EQ(values_Of(list), run(1, 5));
  }
}

TEST(FastList, DoublingIsHeldAtTheLargestCapacity) {
  // Doubling stops at 0x80000000, so 0x60000000 goes there rather than to 0xC0000000.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {40, 80}, {0x40000000u, 0x80000000u}, {0x60000000u, 0x80000000u}, {0x80000000u, 0x80000000u}};
  for (const auto& c : cases) EXPECT_EQ(krv_Fast_List_Doubled(c.first), c.second) << c.first;
}

TEST_F(FastListTest, EachErrorIsReportedStopsAndCompletesInADefinedWay) {
  struct Case {
    const char* name;
    int filled;  // elements 1, 2, ...
    std::function<void(KrvFastList<int>&)> act;
    std::string message;
    int size_After;
  };
  // Each failing call returns 0, or element 0 for a bad index on a non-empty list, writes its
  // block, requests a stop and leaves the list as it was; 2147483644 in the resize text is
  // 0x80000000 minus 4.
  const Case cases[] = {
      {"popBack empty", 0, [](KrvFastList<int>& l) { EXPECT_EQ(l.popBack(), 0); },
       "There are no elements at list can't popBack", 0},
      {"popFront empty", 0, [](KrvFastList<int>& l) { EXPECT_EQ(l.popFront(), 0); },
       "There are no elements at list can't popFront", 0},
      {"index on empty", 0, [](KrvFastList<int>& l) { EXPECT_EQ(l[0], 0); }, "index 0  is out of range 0 :-1", 0},
      {"index at count", 3, [](KrvFastList<int>& l) { EXPECT_EQ(&l[3], &l[0]); }, "index 3  is out of range 0 :2",
       3},
      {"largest index", 3, [](KrvFastList<int>& l) { EXPECT_EQ(l[0xFFFFFFFFu], 1); },
       "index 4294967295  is out of range 0 :2", 3},
      {"resize beyond the largest list", 3, [](KrvFastList<int>& l) { l.resize(0xFFFFFFFDu, false); },
       "size 4294967293 is out of range 0 :2147483644 can't resize", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown and SetUp between cases give each case a fresh log and a cleared stop request.
    TearDown();
    SetUp();
    KrvFastList<int> list;
    fill(list, 1, c.filled);
    ASSERT_FALSE(krv_Core().stop_Requested);
    testing::internal::CaptureStdout();
    c.act(list);
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log(), block(c.message));
    // The console copy may carry the simulator's prefix, so it is stripped before the comparison.
    EXPECT_EQ(without_Prefix(console), block(c.message));
    EXPECT_TRUE(krv_Core().stop_Requested);
    EXPECT_EQ(values_Of(list), run(1, c.size_After));
  }
}

TEST_F(FastListTest, EmptyValueIsTheDefaultOfTheElementType) {
  KrvFastList<Range> ranges;
  // Popping an empty list returns a default-built element, here a Range holding 0xFFFFFFFF.
  Range r = ranges.popBack();
  EXPECT_EQ(r.from, 0xFFFFFFFFu);
  EXPECT_EQ(r.to, 0xFFFFFFFFu);
  EXPECT_EQ(ranges.popFront().from, 0xFFFFFFFFu);

  KrvFastList<int*> pointers;
  EXPECT_EQ(pointers.popFront(), nullptr);
  EXPECT_TRUE(krv_Core().stop_Requested);
}

TEST_F(FastListTest, BadIndexOnAnEmptyListGivesASpareHoldingTheEmptyValue) {
  KrvFastList<Range> list;
  // A bad index on an empty list gives a spare apart from the empty value: writing through it
  // leaves popBack's result alone, and a later bad index returns the same spare set back to the
  // empty value.
  Range& spare = list[0];
  EXPECT_EQ(spare.from, 0xFFFFFFFFu);
  spare.from = 5;
  spare.to = 6;
  EXPECT_EQ(list.getSize(), 0);
  EXPECT_EQ(list.popBack().from, 0xFFFFFFFFu);  // the empty value is untouched
  Range& again = list[3];
  EXPECT_EQ(&again, &spare);  // an earlier reference stays valid
  EXPECT_EQ(again.from, 0xFFFFFFFFu);
  list.pushBack(Range{1, 2});
  EXPECT_EQ(list.popFront().from, 1u);
}

TEST_F(FastListTest, ElementsAreBuiltAndDestroyedOnceAndNeverAssigned) {
  Tracked::reset();
  {
    KrvFastList<Tracked> list;
    // Each list holds its empty value from the start, so every list adds one to live.
    EXPECT_EQ(Tracked::live(), 1);  // the empty value
    for (int i = 0; i < 60; ++i) {
      if (i % 2) {
        list.pushBack(Tracked(i));
      } else {
        const Tracked t(i);
        list.pushBack(t);
      }
    }
    // 60 appends pass both doubling points, at 18 and at 58, so the capacity reaches 160; live is
    // the 60 elements plus the empty value.
    EXPECT_EQ(list.getCapacity(), 160u);
    EXPECT_EQ(Tracked::live(), 61);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(list.popFront().value, i);
    for (int i = 59; i > 54; --i) EXPECT_EQ(list.popBack().value, i);
    EXPECT_EQ(values_Of(list), run(50, 5));
    EXPECT_EQ(Tracked::live(), 6);

    KrvFastList<Tracked> queue;
    for (int i = 0; i < 200; ++i) {
      queue.pushBack(Tracked(i));
      if (queue.getSize() > 10) queue.popFront();
    }
    EXPECT_EQ(queue.getCapacity(), 40u);
    EXPECT_EQ(values_Of(queue), run(190, 10));
    // The queue never holds more than 11 elements, so it stays at 40 slots and adds 10 elements
    // plus its empty value.
    EXPECT_EQ(Tracked::live(), 6 + 11);

    KrvFastList<Tracked> copy(list);
    KrvFastList<Tracked> assigned;
    assigned.pushBack(Tracked(-5));
    assigned = queue;
    EXPECT_EQ(values_Of(copy), run(50, 5));
    EXPECT_EQ(values_Of(assigned), run(190, 10));
    // copy adds 5 + 1 and assigned adds 10 + 1; assigned's own -5 element is gone after the
    // assignment.
    EXPECT_EQ(Tracked::live(), 17 + 6 + 11);

    copy.resize(40, true);
    // Growing copy to 40 with keep adds 35 default elements that hold -1, so copy now counts 41
    // with its empty value.
    EXPECT_EQ(Tracked::live(), 17 + 41 + 11);
    EXPECT_EQ(copy[4].value, 54);
    EXPECT_EQ(copy[5].value, -1);
    copy.resize(3, true);
    EXPECT_EQ(values_Of(copy), run(50, 3));
    assigned.resize(100, false);
    // Without keep assigned has 100 elements plus its empty value; shrinking to 2 then leaves 3,
    // and clear leaves only the empty value.
    EXPECT_EQ(Tracked::live(), 17 + 4 + 101);
    assigned.resize(2, false);
    EXPECT_EQ(Tracked::live(), 17 + 4 + 3);
    assigned.clear();
    EXPECT_EQ(Tracked::live(), 17 + 4 + 1);

    // Error paths: the empty value goes out as a copy, the spare is built once.
    EXPECT_EQ(assigned.popBack().value, -1);
    EXPECT_EQ(assigned[0].value, -1);
    EXPECT_EQ(assigned[1].value, -1);
    EXPECT_EQ(Tracked::live(), 17 + 4 + 2);
    // init drops list's five elements and leaves its empty value, so 17 becomes 12.
    list.init();
    EXPECT_EQ(list.getSize(), 0);
    EXPECT_EQ(Tracked::live(), 12 + 4 + 2);
  }
  EXPECT_EQ(Tracked::live(), 0);
}

// Built without touching its byte, so a list of the largest size costs
// address space only.
struct Hollow {
  Hollow() {}
};

TEST_F(FastListTest, ListOfTheLargestSizeRefusesAnAppend) {
  KrvFastList<Hollow> list;
  // Capacity minus 4 is the largest count, with the window from head 1 to tail 0x7FFFFFFE; the
  // append is refused, and the count and tail stay as they were.
  list.resize(krv_Fast_List_Max_Capacity - 4, false);
  ASSERT_FALSE(krv_Core().stop_Requested);
  expect_Window(window_Of(list), {krv_Fast_List_Max_Capacity, 1, 0x7FFFFFFE});
  list.pushBack(Hollow());
  EXPECT_EQ(list.getSize(), static_cast<int>(krv_Fast_List_Max_Capacity - 4));
  EXPECT_EQ(list.getTail(), 0x7FFFFFFE);
  EXPECT_EQ(log(), block("There is no room at list can't pushBack"));
  EXPECT_TRUE(krv_Core().stop_Requested);
}

struct Pooled {
  static int built;
  int state = 0;
  Pooled() { ++built; }
};
int Pooled::built = 0;

TEST(FastListPool, RefillsInBlocksOfTwentyAndHandsTheLastOutFirst) {
  Pooled::built = 0;
  KrvObjPool<Pooled> pool;
  EXPECT_EQ(pool.getFreeCount(), 0);
  std::vector<Pooled*> block;
  // The first get builds a block of 20 at once, so built stays 20 while the free count falls by
  // one with each get.
  for (int i = 0; i < 20; ++i) {
    block.push_back(pool.get());
    EXPECT_EQ(Pooled::built, 20);
    EXPECT_EQ(pool.getFreeCount(), 19 - i);
  }
  // All twenty come from one array, handed out from its last object downward.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(block[i], block[0] - i);  // one array, last object first

  Pooled* next = pool.get();
  EXPECT_EQ(Pooled::built, 40);
  EXPECT_EQ(pool.getFreeCount(), 19);
  // The 21st get builds a second block, whose objects lie outside the first array.
  EXPECT_TRUE(next < block[19] || next > block[0]);

  block[5]->state = 7;
  // A returned object is the next one handed out, as it was left and without any new build.
  pool.put(block[5]);
  EXPECT_EQ(pool.getFreeCount(), 20);
  Pooled* again = pool.get();
  EXPECT_EQ(again, block[5]);
  EXPECT_EQ(again->state, 7);  // handed back as it was left
  EXPECT_EQ(Pooled::built, 40);
}

TEST_F(FastListTest, PoolRefusesANullObject) {
  KrvObjPool<Pooled> pool;
  pool.put(pool.get());
  // The null put is refused, so the free count stays at the 20 left after the first get and put.
  pool.put(nullptr);
  EXPECT_EQ(pool.getFreeCount(), 20);
  EXPECT_EQ(log(), block("null object can't be put back to KrvObjPool"));
  EXPECT_TRUE(krv_Core().stop_Requested);
}

}  // namespace
