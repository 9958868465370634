// The value keywords of the entry file: each line builds one value and
// stores it under its entry name in the registry of its type.
#ifndef EXT_VALUE_ENTRIES_H
#define EXT_VALUE_ENTRIES_H

#include <string>
#include <vector>

#include "KrvBitVec.h"
#include "KrvSig.h"
#include "KrvSigArr.h"
#include "ext_Typed_Entry.h"

class ext_Sig : public ext_Typed_Entry<KrvSig*> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

// One signal per index of the range, named prefix + index + suffix.
class ext_Sig_Arr : public ext_Typed_Entry<KrvSigArr*> {
 public:
  // A larger span is refused before anything is built: the pattern is meant
  // for buses and register banks, and every signal is looked up in the design.
  static constexpr uint32_t max_Signals = 1u << 20;

  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Bit_Vec : public ext_Typed_Entry<KrvBitVec*> {
 public:
  // Far above any width that one line's text can give (a line holds at most
  // 1023 characters), and small enough to allocate without thought.
  static constexpr int32_t max_Vec_Size = 1 << 20;

  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Number : public ext_Typed_Entry<int> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Double_Value : public ext_Typed_Entry<double> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Bool_Value : public ext_Typed_Entry<bool> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_List_Of_Str : public ext_Typed_Entry<std::vector<std::string>*> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_List_Of_Int : public ext_Typed_Entry<std::vector<int>*> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

// Every piece of the list becomes a number: its position in the list.
class ext_Enum_List : public ext_Typed_Entry<int> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

class ext_Str_Value : public ext_Typed_Entry<std::string> {
 public:
  void on_Entry_Setup() override;
  void on_Entry_Read() override;
};

// The keyword objects, created at load in keyword order.
extern ext_Sig ext_Sig_Entry;
extern ext_Bit_Vec ext_Bit_Vec_Entry;
extern ext_Number ext_Number_Entry;
extern ext_Double_Value ext_Double_Entry;
extern ext_Bool_Value ext_Bool_Entry;
extern ext_List_Of_Str ext_Str_List_Entry;
extern ext_List_Of_Int ext_Int_List_Entry;
extern ext_Enum_List ext_Enum_List_Entry;
extern ext_Str_Value ext_Str_Entry;
extern ext_Sig_Arr ext_Sig_Arr_Entry;

#endif
