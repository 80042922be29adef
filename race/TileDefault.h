#pragma once

#include "race/BaseTile.h"

// A plain piece: registered like every element, it acts on nothing.
class TileDefault : public BaseTile {};
