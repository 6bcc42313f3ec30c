#include "network/ledger.h"
