// The top object of the Brix bench: owns the packet driver and the packet
// collector for the whole run and starts both.
#ifndef BRIX_PACKET_TB_H
#define BRIX_PACKET_TB_H

class BrixPacketDriver;
class BrixPacketCol;

class BrixPacketTb {
 public:
  // Builds the driver, then the collector; nothing is bound yet.
  BrixPacketTb();
  // The components live until the library is unloaded.
  virtual ~BrixPacketTb() {}
  // Prints the start line (S_START_MSG and the time), then initialises the
  // driver and the collector.
  virtual void Start();

  BrixPacketDriver* GetDriver() const { return driver; }
  BrixPacketCol* GetCollector() const { return collector; }

  // The bench entry's work: reads ../Runtime/GenParameters.txt, re-seeds the
  // random generator from RAND_SEED and SEED, creates the one top object and
  // starts it. krv_Main hands its arguments here; they are not read.
  static BrixPacketTb* Main(int argc, char** argv);

 private:
  BrixPacketDriver* driver;
  BrixPacketCol* collector;
};

#endif
