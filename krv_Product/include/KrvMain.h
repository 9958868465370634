// The test bench's entry: every bench defines krv_Main. The framework calls it
// once, at the end of compile, before the first time step.
#ifndef KRV_MAIN_H
#define KRV_MAIN_H

void krv_Main(int argc, char** argv);

class DbgExport {
 public:
  static void DbgExpMethod();
};

#endif
