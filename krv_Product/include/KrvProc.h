// Handles of processes: thread processes and callback processes.
#ifndef KRV_PROC_H
#define KRV_PROC_H

#include <cstdint>
#include <string>

#include "KrvEvent.h"

class KrvBase;
typedef void (KrvBase::*KrvFunc)();

class KrvProc {
 public:
  KrvProc(const std::string& name, bool in_Thread) : name(name), in_Thread(in_Thread) {}
  virtual ~KrvProc() = default;

  virtual void stop() {}
  virtual void resume() {}
  virtual bool is_Stopped() { return false; }
  virtual bool is_Active() { return false; }
  virtual void kill() {}

  const std::string& get_Name() const { return name; }
  uint32_t get_User_Data() const { return user_Data; }
  void set_User_Data(uint32_t data) { user_Data = data; }
  bool is_In_Thread() const { return in_Thread; }

  // Thread processes: starts the member function again from its beginning.
  void restart();
  // The waits of KrvBase, made through the handle of the process running now.
  void wait(const KrvEvent& trigger, uint32_t count = 1);
  void wait(KrvEventHandle& handle, uint32_t edge, uint32_t count = 1);
  void wait(KrvEventHandle& handle, uint32_t mode, uint32_t value, uint32_t count);
  void wait(uint64_t delay);
  // Callback processes.
  void set_Skip_Step(uint32_t n);
  void set_Limit(uint32_t n);
  void reset_Iterations();
  uint32_t get_Iterations();
  void set_Compare(uint32_t mode, uint32_t value);
  void call_Now();
  uint32_t get_Value();
  void set_On_Finish(KrvBase* object, KrvFunc function);
  // The same with a member function of the bench's own class.
  template <class T>
  void set_On_Finish(T* object, void (T::*function)()) {
    set_On_Finish(static_cast<KrvBase*>(object), static_cast<KrvFunc>(function));
  }

  // The process running now: set when a process is resumed or a callback fires.
  static KrvProc* get_Current();

 protected:
  std::string name;
  uint32_t user_Data = 0;
  bool in_Thread;
};

class KrvProcRecord;

class KrvThreadProc : public KrvProc {
 public:
  explicit KrvThreadProc(const std::string& name) : KrvProc(name, true) {}

  void stop() override;
  void resume() override;
  bool is_Stopped() override;
  bool is_Active() override;
  void kill() override;

  KrvProcRecord* get_Record() const { return record; }
  void set_Record(KrvProcRecord* r) { record = r; }
  void set_Name(const std::string& n) { name = n; }

 private:
  KrvProcRecord* record = nullptr;
};

#endif
