// Value generators: 32-bit stimulus values drawn from the framework's random
// generator. A KrvGen is a handle; copies share one implementation and its
// state (position, step, members).
#ifndef KRV_GEN_H
#define KRV_GEN_H

#include <cstdint>
#include <memory>
#include <string>

#include "KrvGenImpl.h"

class KrvBitVec;

class KrvGen {
 public:
  KrvGen() : impl(std::make_shared<KrvGenImpl>()) {}
  KrvGen(const KrvGen&) = default;
  virtual ~KrvGen() = default;

  virtual uint32_t gen() = 0;
  virtual double gen_Double() { return static_cast<double>(gen()); }
  virtual uint32_t gen_Int() { return gen(); }
  virtual bool gen_Bool() { return gen() != 0; }
  virtual uint32_t get_Size() const { return impl->get_Size(); }
  // The next value into a chunk, for a generator whose size is over 32 bits
  // (KrvBitVec::Generate): gen() zero-extended, unless the generator holds
  // wider values itself. The chunk is as wide as the bits the draw fills.
  virtual void gen_Into(KrvBitVec& chunk);
  virtual void reset() {}
  virtual std::string get_Name() const { return impl->get_Name(); }

  void set_Name(const std::string& text) { impl->set_Name(text); }
  // Only the width field changes; the bounds stay.
  void set_Size(uint32_t size) { impl->set_Size(size); }
  // The shared state, for inspection.
  const KrvGenImpl& get_Impl() const { return *impl; }

 protected:
  explicit KrvGen(std::shared_ptr<KrvGenImpl> implementation) : impl(std::move(implementation)) {}
  // Only handles of one class share an implementation: no assignment across classes.
  KrvGen& operator=(const KrvGen&) = default;

  template <class T>
  T& impl_As() const {
    return static_cast<T&>(*impl);
  }

  std::shared_ptr<KrvGenImpl> impl;
};

#endif
