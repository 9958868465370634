/* The floor of the Icarus overhead benchmark: a hand-written VPI module doing
 * the pipe bench's work with the cheapest exact VPI calls and nothing else.
 * A value-change callback on the clock asks for one read-write synchronisation
 * per rising edge; there the output is read in its 4-state form, checked
 * against the word sent four edges before, and the next word written as a
 * 2-state value (a real: Icarus turns it into bits a word at a time, and every
 * 32-bit value is exact as a double). The framework's pipe bench is measured
 * against this (benchmarks/icarus_floor). */
#include <stdint.h>
#include <stdio.h>

#include <vpi_user.h>

static vpiHandle din, dout;
static uint32_t sent[4];
static uint32_t x = 1, cycle, checked, errors;
static s_vpi_time synch_time = {vpiSuppressTime, 0, 0, 0.0};

static uint32_t next(uint32_t v) {
  v ^= v << 13;
  v ^= v >> 17;
  return v ^ (v << 5);
}

/* The work of one rising edge, at the end of its time slot. */
static PLI_INT32 edge_cb(p_cb_data data) {
  (void)data;
  if (cycle >= 4) {
    s_vpi_value got;
    got.format = vpiVectorVal;
    vpi_get_value(dout, &got);
    ++checked;
    if (got.value.vector[0].bval || (uint32_t)got.value.vector[0].aval != sent[cycle % 4]) ++errors;
  }
  x = next(x);
  s_vpi_value put;
  put.format = vpiRealVal;
  put.value.real = (double)x;
  vpi_put_value(din, &put, NULL, vpiNoDelay);
  sent[cycle % 4] = x;
  ++cycle;
  return 0;
}

static PLI_INT32 clock_cb(p_cb_data data) {
  if (data->value->value.scalar != vpi1) return 0;
  s_cb_data cb = {0};
  cb.reason = cbReadWriteSynch;
  cb.cb_rtn = edge_cb;
  cb.time = &synch_time;
  vpi_register_cb(&cb);
  return 0;
}

static PLI_INT32 end_cb(p_cb_data data) {
  (void)data;
  vpi_printf("pipe floor: %u cycles checked, errors %u\n", checked, errors);
  return 0;
}

static PLI_INT32 start_cb(p_cb_data data) {
  (void)data;
  static s_vpi_time clock_time = {vpiSuppressTime, 0, 0, 0.0};
  static s_vpi_value clock_value = {vpiScalarVal, {0}};
  vpiHandle clk = vpi_handle_by_name("pipe_tb.clk", NULL);
  din = vpi_handle_by_name("pipe_tb.din", NULL);
  dout = vpi_handle_by_name("pipe_tb.dout", NULL);
  if (!clk || !din || !dout) {
    vpi_printf("pipe floor: pipe_tb.clk, din or dout not found\n");
    vpi_control(vpiFinish, 1);
    return 0;
  }
  s_cb_data cb = {0};
  cb.reason = cbValueChange;
  cb.cb_rtn = clock_cb;
  cb.obj = clk;
  cb.time = &clock_time;
  cb.value = &clock_value;
  vpi_register_cb(&cb);
  cb.reason = cbEndOfSimulation;
  cb.cb_rtn = end_cb;
  cb.obj = NULL;
  cb.time = NULL;
  cb.value = NULL;
  vpi_register_cb(&cb);
  return 0;
}

static void register_start(void) {
  s_cb_data cb = {0};
  cb.reason = cbStartOfSimulation;
  cb.cb_rtn = start_cb;
  vpi_register_cb(&cb);
}

void (*vlog_startup_routines[])(void) = {register_start, 0};
