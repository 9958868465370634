/*
 * Parses one wire line of the stub description into a net name, an optional bit slice and a width,
 * then enters the wire in the registry under its net name. The constructor runs parse_Slice, then
 * reads the quoted name, builds the identifier and registers; a slice with fewer than two bounds
 * ends construction before the name is read, leaving the wire unnamed and unregistered. Every
 * problem goes to krv_Report together with the parsed line.
 */
#include "krv_Wire.h"

#include <cstdlib>

#include "KrvCoreGlobals.h"
#include "KrvErrorBlock.h"
#include "KrvRegistry.h"
#include "KrvSimTime.h"
#include "KrvUtil.h"

static const char* const wire_Usage = "wire [\\[n1:n2\\]] \"wire_name\"";

krv_Wire::krv_Wire(const std::string& text) : line(text) {
  if (!parse_Slice()) return;
  name = get_Str_Between(line, '"', '"');
  if (name.empty()) error(std::string("Wire declaration should be as : ") + wire_Usage);
  identifier = "krv_";
  // Each character outside a-z, A-Z and 0-9 becomes '_', so the name "top.a[1]" gives the
  // identifier "krv_top_a_1_".
  for (char c : name) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    identifier += alnum ? c : '_';
  }
  register_Wire();
}

// False when the line makes no wire (a slice of fewer than two bounds).
bool krv_Wire::parse_Slice() {
  std::string slice = get_Str_Between(line, '[', ']');
  if (slice.empty()) return true;
  std::vector<std::string> bounds = split_Str(slice, ':');
  // More than two bounds is reported but still parsed from the first two; fewer than two is
  // reported and makes no wire.
  if (bounds.size() != 2) error("Slice format for wire should be like [from:to]");
  if (bounds.size() < 2) return false;
  from = std::atoi(bounds[0].c_str());
  to = std::atoi(bounds[1].c_str());
  int64_t span = static_cast<int64_t>(to) - from;
  // The width counts both ends in either direction: [7:0] gives span -7 and width 8, [0:3] gives
  // 4.
  width = static_cast<int32_t>((span < 0 ? -span : span) + 1);
  return true;
}

void krv_Wire::register_Wire() {
  KrvRegistry* registry = krv_Core().registry;
  // Without a registry the wire stays unregistered.
  if (!registry) return;
  // emplace keeps the first wire of a name, so only that one is marked registered; a later one is
  // only compared against it.
  auto [it, inserted] = registry->wires.emplace(name, this);
  registered = inserted;
  if (inserted) return;
  const krv_Wire* first = it->second;
  if (first->from != from || first->to != to)
    error("There are 2 wire declaration, but mismatch parameter " + first->line);
}

void krv_Wire::error(const std::string& message) const {
  krv_Report(KrvMsg::wire, {"The error is :", message, "The error ocure at time " + get_Sim_Time_Str(),
                            "The line of parse curr wire is " + line, "Making stop simulation"});
}
