// Anything a process can wait on: a signal, a user event.
#ifndef KRV_EVENT_HANDLE_H
#define KRV_EVENT_HANDLE_H

class krv_Cb;

class KrvEventHandle {
 public:
  // The event source that holds the waits on this object.
  virtual krv_Cb* GetCb() = 0;

 protected:
  ~KrvEventHandle() = default;
};

#endif
