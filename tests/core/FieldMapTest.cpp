// The field-name map and its "field_map" file.
#include <gmock/gmock.h>

#include <filesystem>

#include "FieldMapper.h"
#include "KrvTestSim.h"

namespace {

// The fixture adds nothing to KrvSimTest; each test builds its own FieldMapper, and read_File and
// write_File come from the base fixture.
class FieldMapTest : public KrvSimTest {};

TEST_F(FieldMapTest, SaveWritesStructuresFieldsAndValuesInOrder) {
  FieldMapper map;
  EXPECT_TRUE(map.set_Value_Name("a", 0, 1, "one"));
  EXPECT_TRUE(map.set_Value_Name("B", 3, 3, "three"));
  EXPECT_TRUE(map.set_Value_Name("B", 3, -2, "minus two"));
  EXPECT_TRUE(map.set_Field_Name("B", 1, "mode"));
  EXPECT_TRUE(map.set_Value_Name("A", 0, 5, "old"));
  // Naming value 5 a second time replaces "old" with "five" instead of adding a second entry, as
  // the expected file shows.
  EXPECT_TRUE(map.set_Value_Name("A", 0, 5, "five"));
  EXPECT_TRUE(map.set_Field_Name("A", 0, "kind"));
  EXPECT_TRUE(map.set_Value_Name("S", 0, 7, "line\nbreak"));
  EXPECT_TRUE(map.Save());
  // Structures are saved in byte order, so "A", "B" and "S" come before "a". A field that only has
  // values is saved with the placeholder name "Field3". Values are ordered as numbers, so -2 comes
  // before 3. The newline inside a name is saved as a blank, which keeps each entry on its own
  // line.
  EXPECT_EQ(read_File("krv_Cover_Work/field_map"),
            "@A\n$0 kind\n5 five\n"
            "@B\n$1 mode\n$3 Field3\n-2 minus two\n3 three\n"
            "@S\n$0 Field0\n7 line break\n"
            "@a\n$0 Field0\n1 one\n");
  // Saving again replaces the file.
  FieldMapper empty;
  // Saving an empty map leaves an empty file in place of the earlier contents.
  EXPECT_TRUE(empty.Save());
  EXPECT_EQ(read_File("krv_Cover_Work/field_map"), "");
}

// A negative field index, an empty structure name or an empty name is refused, and nothing is
// created: the getters return "" and no structure appears.
TEST_F(FieldMapTest, BadNamesAndIndexesAreRefused) {
  FieldMapper map;
  EXPECT_FALSE(map.set_Field_Name("S", -1, "f"));
  EXPECT_FALSE(map.set_Field_Name("", 0, "f"));
  EXPECT_FALSE(map.set_Field_Name("S", 0, ""));
  EXPECT_FALSE(map.set_Value_Name("S", 0, 1, ""));
  EXPECT_FALSE(map.set_Value_Name("", 0, 1, "v"));
  EXPECT_FALSE(map.set_Value_Name("S", -3, 1, "v"));
  EXPECT_EQ(map.get_Field_Name("S", 0), "");
  EXPECT_EQ(map.get_Value_Name("S", 0, 1), "");
  EXPECT_TRUE(map.get_Structures().empty());
}

TEST_F(FieldMapTest, LoadReadsNamesWithBlanksAndMergesByField) {
  FieldMapper map;
  map.set_Field_Name("S", 0, "kept");
  map.set_Field_Name("S", 2, "replaced");
  map.set_Value_Name("S", 2, 9, "gone");
  std::filesystem::create_directory("dir");
  write_File("dir/field_map",
             "5 before any structure\n$4 orphan\n"
             "@S\n$2 colour mode\n0 off \n1   on  and  off\r\n"
             "$x not a number\n-1 negative\n2\n\n"
             "@\n$0 dropped\n"
             "@T\n$1 lone\n");
  // The loaded fields merge into what is already stored. A field that appears in the file replaces
  // the stored field whole, with all its values, so value 9 "gone" is lost. A field that is not in
  // the file, such as "kept", stays. Lines before the first "@" are ignored, and so is a value
  // line with no name. A structure with an empty name is dropped. Trailing blanks and "\r" are
  // trimmed from names, while blanks inside a name are kept.
  EXPECT_TRUE(map.Load("dir"));
  EXPECT_EQ(map.get_Directory(), "dir");
  EXPECT_EQ(map.get_Field_Name("S", 0), "kept");
  EXPECT_EQ(map.get_Field_Name("S", 2), "colour mode");
  EXPECT_EQ(map.get_Value_Name("S", 2, 0), "off");
  EXPECT_EQ(map.get_Value_Name("S", 2, 1), "on  and  off");
  EXPECT_EQ(map.get_Value_Name("S", 2, 9), "");
  EXPECT_EQ(map.get_Structures().at("S").size(), 2u);
  EXPECT_EQ(map.get_Structures().count(""), 0u);
  EXPECT_EQ(map.get_Field_Name("T", 1), "lone");
  EXPECT_TRUE(map.get_Structures().at("T").at(1).values.empty());
  // Value lines after a bad field line join the next field stored: here none.
  EXPECT_EQ(map.get_Value_Name("S", 2, -1), "");
}

TEST_F(FieldMapTest, WhatSaveWritesLoadsBack) {
  FieldMapper map;
  // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
  // int.
  map.set_Value_Name("S", 1, -2147483647 - 1, "lowest");
  map.set_Value_Name("S", 1, 2147483647, "highest");
  map.set_Field_Name("S", 4, "empty field");
  map.set_Value_Name("other", 0, 0, "zero");
  ASSERT_TRUE(map.Save());
  FieldMapper back;
  // An empty directory reads the file Save wrote under krv_Cover_Work.
  EXPECT_TRUE(back.Load(""));
  EXPECT_EQ(back.get_Value_Name("S", 1, -2147483647 - 1), "lowest");
  EXPECT_EQ(back.get_Value_Name("S", 1, 2147483647), "highest");
  // The field that had no name comes back as "Field1", because Save wrote that placeholder.
  EXPECT_EQ(back.get_Field_Name("S", 1), "Field1");
  EXPECT_EQ(back.get_Field_Name("S", 4), "empty field");
  EXPECT_EQ(back.get_Value_Name("other", 0, 0), "zero");
  FieldMapper loaded_At_Construction(true);
  EXPECT_EQ(loaded_At_Construction.get_Value_Name("other", 0, 0), "zero");
}

TEST_F(FieldMapTest, MissingOrUnwritableFileLeavesTheMapUsable) {
  FieldMapper map;
  map.set_Value_Name("S", 0, 1, "one");
  EXPECT_FALSE(map.Load("nowhere"));
  EXPECT_EQ(map.get_Directory(), "nowhere");
  EXPECT_EQ(map.get_Value_Name("S", 0, 1), "one");
  write_File("plain_file", "x");
  // A plain file given as the directory makes Load fail. Save into the same place then fails too,
  // with a printed message, and the map still accepts names afterwards.
  EXPECT_FALSE(map.Load("plain_file"));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(map.Save());
  EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr("can't write the field-name map"));
  EXPECT_TRUE(map.set_Value_Name("S", 0, 2, "two"));
}

}  // namespace
