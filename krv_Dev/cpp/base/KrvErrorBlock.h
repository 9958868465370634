// The framework's error report: its lines, then the internal-error stop.
#ifndef KRV_ERROR_BLOCK_H
#define KRV_ERROR_BLOCK_H

#include <initializer_list>
#include <string>
#include <vector>

// Writes each line to the console and the log (krv_Print), in order, then
// takes the internal-error stop (KrvConfig::stop_Simulation with false).
// Every line keeps its own text: the banner is the first line.
void krv_Error_Block(std::initializer_list<std::string> lines);
// The same for a block whose lines are gathered first (lists, optional lines).
void krv_Error_Block(const std::vector<std::string>& lines);

#endif
