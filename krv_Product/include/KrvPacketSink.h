// Receiver of packets: a bench hands each packet it sends or collects to a
// sink through one call; the packet's source says which side it came from.
#ifndef KRV_PACKET_SINK_H
#define KRV_PACKET_SINK_H

class KrvPacket;

class KrvPacketSink {
 public:
  virtual void on_Packet(KrvPacket* /*p*/) {}
  virtual ~KrvPacketSink() = default;
};

#endif
