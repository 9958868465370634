// The framework's list: one array used from the middle outwards, appended at
// the back, removed from either end, indexed with a bounds check. Elements are
// held by value; a list of pointers does not own what they point to.
//
// Only the live window array[head+1] .. array[tail-1] holds built objects; the
// other slots are raw storage. Elements are moved by copy or move construction
// and destroyed in place, never assigned: an element's assignment may have
// side effects (a signal handle writes the design, a bit vector truncates).
//
// Errors (empty removal, bad index, an impossible size) are reported and take
// the internal-error stop; the operation then completes in a defined way.
#ifndef KRV_FAST_LIST_H
#define KRV_FAST_LIST_H

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

// Most slots a list may have, so that every slot index fits head and tail.
constexpr uint32_t krv_Fast_List_Max_Capacity = 0x80000000u;

// The capacity after doubling, held at the largest; equal to the argument when
// the list cannot grow any more.
constexpr uint32_t krv_Fast_List_Doubled(uint32_t capacity) {
  return capacity >= krv_Fast_List_Max_Capacity / 2 ? krv_Fast_List_Max_Capacity : capacity * 2;
}

// The list's error block; each ends with the internal-error stop.
void krv_Fast_List_Error(const char* message);
void krv_Fast_List_Index_Error(uint32_t index, uint32_t count);
void krv_Fast_List_Size_Error(uint32_t size);

template <class T>
class KrvFastList {
 public:
  KrvFastList() { init(); }
  KrvFastList(const KrvFastList& other) : KrvFastList() { append_All(other); }
  ~KrvFastList() {
    release();
    delete spare;
  }

  KrvFastList& operator=(const KrvFastList& other) {
    if (this != &other) {
      clear();
      append_All(other);
    }
    return *this;
  }

  // Back to a new list of 40 slots; the old elements are destroyed.
  void init();
  int getSize() const { return static_cast<int>(count); }

  void pushBack(const T& element) { append(element); }
  void pushBack(T&& element) { append(std::move(element)); }
  T popBack();
  T popFront();

  // Element i. A bad index is reported and gives element 0, or, on an empty
  // list, a spare object holding the empty value.
  T& operator[](uint32_t i);
  const T& operator[](uint32_t i) const { return const_cast<KrvFastList&>(*this)[i]; }

  // Empties the list; the array and its capacity stay.
  KrvFastList& clear();
  // Sets the element count to n. keep: the first elements stay, new ones are
  // default-built. Otherwise every element is default-built.
  void resize(uint32_t n, bool keep);

  // The window, for inspection.
  uint32_t getCapacity() const { return capacity; }
  int32_t getHead() const { return head; }
  int32_t getTail() const { return tail; }

 private:
  static T* allocate(uint32_t n) { return std::allocator<T>().allocate(n); }
  static void relocate(T* from, T* to) {
    ::new (static_cast<void*>(to)) T(std::move(*from));
    std::destroy_at(from);
  }
  template <class U>
  void append(U&& element);
  void append_All(const KrvFastList& other);
  T take(T* slot);
  void grow_Back();
  void destroy_Live() { std::destroy(array + head + 1, array + tail); }
  void release();
  void build_Defaults(T* from, uint32_t n);

  T* array = nullptr;
  int32_t head = 0;
  int32_t tail = 0;
  uint32_t capacity = 0;
  uint32_t count = 0;
  T emptyValue{};
  mutable T* spare = nullptr;  // what a bad index on an empty list gives
};

// A free list of objects of one class: handed out and taken back, never freed
// while the pool lives. The pool's blocks go with the pool, so a pool that
// belongs to one simulation's state goes with it whole.
template <class T>
class KrvObjPool {
 public:
  static constexpr int block_Size = 20;

  KrvObjPool() = default;
  ~KrvObjPool() {
    for (int i = 0; i < blocks.getSize(); ++i) delete[] blocks[i];
  }
  // A copy would hand out the same objects twice.
  KrvObjPool(const KrvObjPool&) = delete;
  KrvObjPool& operator=(const KrvObjPool&) = delete;

  // An object in whatever state its last user left it.
  T* get();
  void put(T* object);
  int getFreeCount() const { return free_Objects.getSize(); }
  // Every object the pool made, handed out or free.
  template <class F>
  void for_Each(F visit) {
    for (int i = 0; i < blocks.getSize(); ++i)
      for (int k = 0; k < block_Size; ++k) visit(blocks[i][k]);
  }

 private:
  KrvFastList<T*> free_Objects;
  KrvFastList<T*> blocks;
};

template <class T>
void KrvFastList<T>::init() {
  T* fresh = allocate(40);
  release();
  array = fresh;
  capacity = 40;
  head = 20;
  tail = 21;
  count = 0;
}

template <class T>
template <class U>
void KrvFastList<T>::append(U&& element) {
  // Built before any growth, so an element of this very list is still valid.
  ::new (static_cast<void*>(array + tail)) T(std::forward<U>(element));
  ++tail;
  ++count;
  if (static_cast<uint32_t>(tail) == capacity - 1) grow_Back();
}

template <class T>
void KrvFastList<T>::append_All(const KrvFastList& other) {
  for (uint32_t i = 0; i < other.count; ++i) append(other.array[other.head + 1 + i]);
}

template <class T>
void KrvFastList<T>::grow_Back() {
  if (count < capacity / 3) {
    // Few elements: slide them down to index 4, the array stays.
    for (uint32_t i = 0; i < count; ++i) relocate(array + head + 1 + i, array + 4 + i);
    head = 3;
    tail = static_cast<int32_t>(count) + 4;
    return;
  }
  uint32_t larger = krv_Fast_List_Doubled(capacity);
  if (larger == capacity) {
    // Full at the largest size: the append is undone.
    --tail;
    --count;
    std::destroy_at(array + tail);
    krv_Fast_List_Error("There is no room at list can't pushBack");
    return;
  }
  T* fresh = allocate(larger);
  for (int32_t i = head + 1; i < tail; ++i) relocate(array + i, fresh + i);
  std::allocator<T>().deallocate(array, capacity);
  array = fresh;
  capacity = larger;
}

template <class T>
T KrvFastList<T>::take(T* slot) {
  T value(std::move(*slot));
  std::destroy_at(slot);
  return value;
}

template <class T>
T KrvFastList<T>::popBack() {
  if (count == 0) {
    krv_Fast_List_Error("There are no elements at list can't popBack");
    return emptyValue;
  }
  --tail;
  --count;
  return take(array + tail);
}

template <class T>
T KrvFastList<T>::popFront() {
  if (count == 0) {
    krv_Fast_List_Error("There are no elements at list can't popFront");
    return emptyValue;
  }
  ++head;
  --count;
  return take(array + head);
}

template <class T>
T& KrvFastList<T>::operator[](uint32_t i) {
  if (i < count) return array[head + 1 + i];
  krv_Fast_List_Index_Error(i, count);
  if (count > 0) return array[head + 1];
  // Rebuilt in place each time: readable as the empty value, writable without
  // touching the list, and a reference taken earlier stays valid.
  if (spare) {
    std::destroy_at(spare);
    ::new (static_cast<void*>(spare)) T(emptyValue);
  } else {
    spare = new T(emptyValue);
  }
  return *spare;
}

template <class T>
KrvFastList<T>& KrvFastList<T>::clear() {
  destroy_Live();
  head = static_cast<int32_t>(capacity / 2);
  tail = head + 1;
  count = 0;
  return *this;
}

template <class T>
void KrvFastList<T>::build_Defaults(T* from, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) ::new (static_cast<void*>(from + i)) T();
}

template <class T>
void KrvFastList<T>::resize(uint32_t n, bool keep) {
  if (n == count) return;
  if (n > krv_Fast_List_Max_Capacity - 4) {
    krv_Fast_List_Size_Error(n);
    return;
  }
  uint32_t slots = capacity;
  if (n > capacity - 4) {
    slots = keep ? n + 4 : krv_Fast_List_Doubled(capacity);
    if (slots < n + 4) slots = n + 4;
  }
  int32_t start = static_cast<int32_t>(slots / 2 - n / 2);
  if (keep) {
    T* fresh = allocate(slots);
    uint32_t kept = count < n ? count : n;
    for (uint32_t i = 0; i < kept; ++i) relocate(array + head + 1 + i, fresh + start + i);
    // The moved elements are already destroyed; the rest go now.
    std::destroy(array + head + 1 + kept, array + tail);
    std::allocator<T>().deallocate(array, capacity);
    array = fresh;
    build_Defaults(array + start + kept, n - kept);
  } else {
    destroy_Live();
    if (slots != capacity) {
      T* fresh = allocate(slots);
      std::allocator<T>().deallocate(array, capacity);
      array = fresh;
    }
    build_Defaults(array + start, n);
  }
  capacity = slots;
  head = start - 1;
  tail = start + static_cast<int32_t>(n);
  count = n;
}

template <class T>
void KrvFastList<T>::release() {
  if (!array) return;
  destroy_Live();
  std::allocator<T>().deallocate(array, capacity);
  array = nullptr;
}

template <class T>
T* KrvObjPool<T>::get() {
  if (free_Objects.getSize() == 0) {
    T* block = new T[block_Size];
    blocks.pushBack(block);
    for (int i = 0; i < block_Size; ++i) free_Objects.pushBack(block + i);
  }
  return free_Objects.popBack();
}

template <class T>
void KrvObjPool<T>::put(T* object) {
  if (!object) {
    krv_Fast_List_Error("null object can't be put back to KrvObjPool");
    return;
  }
  free_Objects.pushBack(object);
}

#endif
