// The generator keywords of the entry file: each line builds one value
// generator, names it after the entry and stores it in the one registry of
// generators that every generator keyword shares.
#ifndef EXT_GEN_ENTRIES_H
#define EXT_GEN_ENTRIES_H

#include <string>

#include "KrvGen.h"
#include "ext_Typed_Entry.h"

// Base of the generator keywords: names a new generator and stores it.
class ext_Gen_Entry : public ext_Typed_Entry<KrvGen*> {
 protected:
  void store(KrvGen* gen);
};

class ext_Gen_Const : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Gen_In_Range : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Gen_Next_Step : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

// Values inside the listed ranges, or outside them.
class ext_Gen_In_Range_List : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Gen_In_Range_Order : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

// A weighted choice among generators declared on earlier lines.
class ext_Gen_Percent : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

// Runs of generators declared on earlier lines.
class ext_Gen_Quantity : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Gen_Const_Double : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Gen_In_Range_Double : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Gen_In_Range_List_Double : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Gen_Next_Step_Double : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Gen_Seq_Double : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Gen_Fix_Point : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

// Builds nothing: it gives the shared registry an object through which user
// code fetches any generator, whatever keyword declared it.
class ext_Generator : public ext_Gen_Entry {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

// The keyword objects, created at load in keyword order.
extern ext_Gen_Const ext_Gen_Const_Entry;
extern ext_Gen_In_Range ext_Gen_In_Range_Entry;
extern ext_Gen_Next_Step ext_Gen_Next_Step_Entry;
extern ext_Gen_In_Range_List ext_Gen_In_Range_List_Entry;
extern ext_Gen_In_Range_Order ext_Gen_In_Range_Order_Entry;
extern ext_Gen_Percent ext_Gen_Percent_Entry;
extern ext_Gen_Quantity ext_Gen_Quantity_Entry;
extern ext_Gen_Const_Double ext_Gen_Const_Double_Entry;
extern ext_Gen_In_Range_Double ext_Gen_In_Range_Double_Entry;
extern ext_Gen_In_Range_List_Double ext_Gen_In_Range_List_Double_Entry;
extern ext_Gen_Next_Step_Double ext_Gen_Next_Step_Double_Entry;
extern ext_Gen_Seq_Double ext_Gen_Seq_Double_Entry;
extern ext_Gen_Fix_Point ext_Gen_Fix_Point_Entry;
extern ext_Generator ext_Generator_Entry;

#endif
