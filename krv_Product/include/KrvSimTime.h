// The simulation time as the framework sees it: read when a time step is
// requested, so every reader inside one step sees that step's time.
#ifndef KRV_SIM_TIME_H
#define KRV_SIM_TIME_H

#include <cstdint>
#include <string>

// Reads the simulator's time now, without requesting a step.
void read_Sim_Time();
uint64_t get_Sim_Time();
// The same time in decimal.
std::string get_Sim_Time_Str();

#endif
