// A VPI module for the signal check: its end-of-simulation callback marks
// the run's folder ("in_end") and sleeps 2 s. vvp puts back the default
// signal actions as the run stops and runs the last registered callback
// first: loaded after the bench module, this one widens the moment before
// the bench's callback comes, so that a test can signal vvp in it.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <vpi_user.h>

static PLI_INT32 end_of_simulation(p_cb_data data) {
  (void)data;
  close(open("in_end", O_WRONLY | O_CREAT, 0644));
  struct timespec pause = {2, 0};
  while (nanosleep(&pause, &pause) != 0) {
  }
  return 0;
}

static void register_end(void) {
  s_cb_data cb = {0};
  cb.reason = cbEndOfSimulation;
  cb.cb_rtn = end_of_simulation;
  vpi_register_cb(&cb);
}

void (*vlog_startup_routines[])(void) = {register_end, 0};
