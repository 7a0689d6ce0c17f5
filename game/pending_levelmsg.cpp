// Needed by the level reader; the real body comes with oldsave (delete this file at the merge).
#include "game/bubbler.h"

void Bubbler::Update() {}
