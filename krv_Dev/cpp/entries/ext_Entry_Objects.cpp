// The keyword objects, in the order in which the reader sets them up and
// registers them: when two declare one keyword, the earlier owns it.
#include "ext_Event_Entries.h"
#include "ext_Gen_Entries.h"
#include "ext_Time_Entries.h"
#include "ext_Value_Entries.h"

ext_Sig ext_Sig_Entry;
ext_Gen_Const ext_Gen_Const_Entry;
ext_Gen_In_Range ext_Gen_In_Range_Entry;
ext_Gen_Next_Step ext_Gen_Next_Step_Entry;
ext_Gen_In_Range_List ext_Gen_In_Range_List_Entry;
ext_Gen_In_Range_Order ext_Gen_In_Range_Order_Entry;
ext_Gen_Percent ext_Gen_Percent_Entry;
ext_Gen_Quantity ext_Gen_Quantity_Entry;
ext_Gen_Const_Double ext_Gen_Const_Double_Entry;
ext_Gen_In_Range_Double ext_Gen_In_Range_Double_Entry;
ext_Gen_In_Range_List_Double ext_Gen_In_Range_List_Double_Entry;
ext_Gen_Next_Step_Double ext_Gen_Next_Step_Double_Entry;
ext_Gen_Seq_Double ext_Gen_Seq_Double_Entry;
ext_Gen_Fix_Point ext_Gen_Fix_Point_Entry;
ext_Generator ext_Generator_Entry;
ext_Bit_Vec ext_Bit_Vec_Entry;
ext_Number ext_Number_Entry;
ext_Double_Value ext_Double_Entry;
ext_Bool_Value ext_Bool_Entry;
ext_List_Of_Str ext_Str_List_Entry;
ext_List_Of_Int ext_Int_List_Entry;
krv_Time_Freq_Handle ext_Time_Freq_Entry;
ext_Enum_List ext_Enum_List_Entry;
ext_Event ext_Event_Entry;
ext_Str_Value ext_Str_Entry;
ext_Sig_Arr ext_Sig_Arr_Entry;
ext_Make_Clk ext_Make_Clk_Entry;
ext_Make_Jittery_Clk ext_Make_Jittery_Clk_Entry;
ext_Coverage ext_Coverage_Entry;
