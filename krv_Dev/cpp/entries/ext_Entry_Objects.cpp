// The keyword objects, in the order in which the reader sets them up and
// registers them: when two declare one keyword, the earlier owns it.
#include "ext_Value_Entries.h"

ext_Sig ext_Sig_Entry;
ext_Bit_Vec ext_Bit_Vec_Entry;
ext_Number ext_Number_Entry;
ext_Double_Value ext_Double_Entry;
ext_Bool_Value ext_Bool_Entry;
ext_List_Of_Str ext_Str_List_Entry;
ext_List_Of_Int ext_Int_List_Entry;
ext_Enum_List ext_Enum_List_Entry;
ext_Str_Value ext_Str_Entry;
