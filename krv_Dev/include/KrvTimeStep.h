// The framework's time step: requested once per time slot, run at its end.
#ifndef KRV_TIME_STEP_H
#define KRV_TIME_STEP_H

#include <cstdint>
#include <string>

void request_Synch();
void read_Sim_Time();
uint64_t get_Sim_Time();
std::string get_Sim_Time_Str();
void krv_Time_Step();

#endif
