#include "app/SceneMgr.h"
#include "data/Tile.h"
