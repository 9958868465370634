/*
 * Gives KrvFieldInfo its defaulted destructor, defined out of line.
 */
#include "KrvFieldInfo.h"

KrvFieldInfo::~KrvFieldInfo() = default;
