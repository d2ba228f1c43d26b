#include "app/SceneMgr.h"
#include "account/AuthenticationManager.h"
