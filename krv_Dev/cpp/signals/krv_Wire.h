// A drivable design net named by a "wire" line of the stub description file.
// The framework writes it through the stub register "krv." + identifier.
#ifndef KRV_WIRE_H
#define KRV_WIRE_H

#include <cstdint>
#include <string>

class krv_Wire {
 public:
  // Parses the line and registers the wire; a duplicate name is dropped.
  explicit krv_Wire(const std::string& line);

  const std::string& get_Name() const { return identifier; }
  int32_t get_Width() const { return width; }
  const std::string& get_Net_Name() const { return name; }
  int32_t get_From() const { return from; }
  int32_t get_To() const { return to; }
  const std::string& get_Line() const { return line; }
  bool is_Registered() const { return registered; }

 private:
  bool parse_Slice();
  void error(const std::string& message) const;
  void register_Wire();

  std::string line;
  std::string name;
  std::string identifier;
  int32_t from = 0;
  int32_t to = 0;
  int32_t width = 1;
  bool registered = false;
};

#endif
