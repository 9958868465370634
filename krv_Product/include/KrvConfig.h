// Framework settings, the log "krv.log", console reports and the stop path.
#ifndef KRV_CONFIG_H
#define KRV_CONFIG_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

// Receives the simulator's interactive (0), finish (1) and restart (2) events.
class KrvSimEventHandler {
 public:
  virtual void on_Sim_Event(unsigned code) = 0;
  virtual ~KrvSimEventHandler() = default;
};

class KrvConfig {
 public:
  KrvConfig() = delete;

  // The log has two writers, never open together: a stream for reports and a
  // C handle for formatted lines. Taking one closes the other, so text keeps
  // the order in which it was written.
  // The log is opened without blocking and only as a regular file (or
  // created): one in another form (a FIFO, a device) is reported once, counts
  // as an error of the run, and the reports go on on the console only.
  static std::ostream& get_Log_Stream();
  static FILE* get_Log_File_Handle();
  // Empties the log (writing one line end), when it can be opened.
  static void empty_Log();
  static void close_Log();
  static const std::string& get_Log_Path();
  // Called after writing to the log: the first write that failed (a full
  // disk, the file-size limit) is reported once on the console and counts as
  // an error of the run, so a lost log is never silent. False once the log has
  // lost text.
  static bool check_Log();

  static void print_Banner();
  static void set_Seed(unsigned mode, unsigned value);
  static unsigned get_Seed() { return seed; }
  static void set_Underscore(bool use, unsigned group);
  static bool get_Use_Underscore() { return use_Underscore; }
  static unsigned get_Underscore_Group() { return underscore_Group; }
  static void set_Error_Action(int32_t action);
  static int32_t get_Error_Action() { return error_Action; }
  static const std::string& get_Output_Dir() { return output_Dir; }
  // Where the coverage work directory goes; empty: the current directory.
  // Creates the directory path; false when it cannot be made (the setting
  // is kept all the same).
  static bool set_Output_Dir(const std::string& dir);
  static void add_Event_Handler(KrvSimEventHandler* handler, unsigned code);

  // Writes the design hierarchy into the file.
  static void print_Hierarchy(const std::string& file_Name);
  static void save_Coverage();
  static void checkpoint_Coverage();

  // Reports the error, then takes the stop path.
  static void error(const std::string& message);
  // The stop path: records a stop (or finish) for the end of the current time
  // step. With normal false (the internal-error stop, after an error block) it
  // counts one error of the run.
  static void stop_Simulation(bool normal);
  static int stop_Simulation();
  static void do_Stop();
  // Counts an error of the run reported outside the internal-error stop (the
  // error printer). A run with any error ends with a failing exit status.
  static void count_Error();
  static uint32_t get_Error_Count();

  // Back to the load values; for test suites that run many simulations in one process.
  static void reset();

 private:
  static std::string log_Path;
  static std::ostream* log_Stream;
  // Reports the lost log once (console and standard error) and counts it.
  static void log_Lost(const std::string& why);
  static FILE* log_Handle;
  static bool log_Failed;
  static unsigned seed;
  static bool use_Underscore;
  static unsigned underscore_Group;
  static int32_t error_Action;
  static std::string output_Dir;
};

// Writes one report line to the console (prefixed "KRV: ") and to the log.
void krv_Print(const std::string& line);

void krv_Request_Stop();
void krv_Request_Finish();
void krv_Stop_Now();
void krv_Finish_Now();
// Hands a recorded stop or finish to the simulator; called at the end of a time step.
void krv_Stop_Sim();
// Reports a failing simulator call, then takes the stop path.
void krv_Interface_Error(const std::string& message);

#endif
