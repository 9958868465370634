// Compares of KrvBitVec values wider than the inline words.
#include "KrvBitVec.h"
#include "KrvBitVecWords.h"

int KrvBitVec::compare_Wide(const KrvBitVec& b) const {
  return krv_words::compare(words, size_Rec->word_Count, b.words, b.size_Rec->word_Count);
}
