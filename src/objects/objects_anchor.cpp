// The constructor bases are header-only; their families add sources here.
#include "objects/base_sprite_prop.h"
