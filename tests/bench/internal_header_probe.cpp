#include "KrvPli.h"
